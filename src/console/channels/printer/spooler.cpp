#include "console/channels/printer/spooler.h"

namespace lexiphon {
namespace {

// No server ever answers and no queue exists: the printer is what
// LEXIPHON_LPT1 names as a path, or /dev/lp0, and a "cups:" redirection
// names no printer (68).
class NoSpooler final : public Spooler {
 public:
  SpoolerResult<std::optional<std::string>> DefaultDestination() override {
    return {std::nullopt, SpoolerAnswer::Unreachable};
  }
  SpoolerResult<QueueState> StateOf(const std::string&) override {
    return {{}, SpoolerAnswer::NotFound};
  }
  SpoolerResult<SpoolerJob> CreateJob(const std::string&, const std::string&) override {
    return {{}, SpoolerAnswer::NotFound};
  }
  SpoolerAnswer StartDocument(const SpoolerJob&) override { return SpoolerAnswer::Unreachable; }
  SpoolerAnswer Write(std::string_view) override { return SpoolerAnswer::Unreachable; }
  SpoolerAnswer FinishDocument() override { return SpoolerAnswer::Unreachable; }
  SpoolerAnswer CancelJob(const SpoolerJob&) override { return SpoolerAnswer::Unreachable; }
  SpoolerResult<std::vector<int>> JobsNamed(const std::string&, const std::string&) override {
    return {{}, SpoolerAnswer::Unreachable};
  }
};

}  // namespace

std::unique_ptr<Spooler> MakeNoSpooler() { return std::make_unique<NoSpooler>(); }

// Built without libcups's headers, the printer is only ever a path.
std::unique_ptr<Spooler> MakeSystemSpooler([[maybe_unused]] int patienceMilliseconds) {
#ifdef LEXIPHON_WITH_CUPS
  return MakeCupsSpooler(patienceMilliseconds);
#else
  return MakeNoSpooler();
#endif
}

}  // namespace lexiphon
