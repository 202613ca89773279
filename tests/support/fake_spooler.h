// A print spooler for tests: queues and jobs in memory, and any request can
// be made to answer as a server in trouble does.
//
// A default FakeSpooler has a server that answers and no queue. Jobs keep
// their documents after they end, so a test sees what was accepted, what was
// cancelled and what was left open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/channels/printer/spooler.h"

namespace lexiphon::testing {

enum class SpoolerCall : std::uint8_t {
  DefaultDestination,
  StateOf,
  CreateJob,
  StartDocument,
  Write,
  FinishDocument,
  CancelJob,
  JobsNamed,
};

const char* SpoolerCallName(SpoolerCall call);

struct FakeJob {
  enum class Fate : std::uint8_t { Open, Accepted, Cancelled };
  SpoolerJob job;
  std::string title;
  std::string document;
  bool documentStarted = false;
  Fate fate = Fate::Open;
};

class FakeSpooler final : public Spooler {
 public:
  // Off: every request answers Unreachable.
  bool serverUp = true;
  std::optional<std::string> defaultDestination;
  std::map<std::string, QueueState> queues;
  std::vector<FakeJob> jobs;
  // The next CreateJob makes its job, but its answer is lost: TimedOut.
  bool loseNextCreation = false;

  QueueState& AddQueue(const std::string& name) { return queues[name]; }
  // Faults. Calls are counted from 0 in the order they are made; a failed
  // request changes nothing, except that it drops an open document as the
  // real server does when its connection breaks.
  void FailCall(std::size_t index, SpoolerAnswer answer) { failAt_[index] = answer; }
  void FailNext(SpoolerCall call, SpoolerAnswer answer) { failNext_[call] = answer; }
  const std::vector<SpoolerCall>& Calls() const { return calls_; }
  // The sizes of the writes, in order.
  const std::vector<std::size_t>& WriteSizes() const { return writeSizes_; }
  std::vector<const FakeJob*> JobsThat(FakeJob::Fate fate) const;

  SpoolerResult<std::optional<std::string>> DefaultDestination() override;
  SpoolerResult<QueueState> StateOf(const std::string& queue) override;
  SpoolerResult<SpoolerJob> CreateJob(const std::string& queue, const std::string& title) override;
  SpoolerAnswer StartDocument(const SpoolerJob& job) override;
  SpoolerAnswer Write(std::string_view bytes) override;
  SpoolerAnswer FinishDocument() override;
  SpoolerAnswer CancelJob(const SpoolerJob& job) override;
  SpoolerResult<std::vector<int>> JobsNamed(const std::string& queue,
                                            const std::string& name) override;

 private:
  SpoolerAnswer Begin(SpoolerCall call);
  FakeJob* Find(const SpoolerJob& job);

  std::vector<SpoolerCall> calls_;
  std::vector<std::size_t> writeSizes_;
  std::map<std::size_t, SpoolerAnswer> failAt_;
  std::map<SpoolerCall, SpoolerAnswer> failNext_;
  // The job whose document is open, as an index into jobs.
  std::optional<std::size_t> document_;
};

}  // namespace lexiphon::testing
