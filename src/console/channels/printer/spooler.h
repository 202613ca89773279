// A print spooler (CUPS): the few requests the printer needs to hand a
// printout over as one job. The real one talks to the CUPS server through
// libcups (cups_spooler.cpp); tests use a fake.
//
// Every request answers as the server did; none throws, except that a
// request still waiting when a signal has asked the program to end gives up
// with TerminationRequested. CancelJob and JobsNamed never throw: the end of
// the program asks them too, and they give up instead.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexiphon {

enum class SpoolerAnswer : std::uint8_t {
  Done,
  // No server answers, the connection broke, or the server cannot serve now.
  Unreachable,
  // The server took nothing for the spooler's patience.
  TimedOut,
  // No such queue.
  NotFound,
  // The queue does not accept jobs.
  NotAccepting,
  // The server refused the request or the document.
  Refused,
};

template <class T>
struct SpoolerResult {
  T value{};
  SpoolerAnswer answer = SpoolerAnswer::Done;
  bool Ok() const { return answer == SpoolerAnswer::Done; }
};

// printer-state
enum class QueueActivity : std::uint8_t { Idle, Processing, Stopped };

// What a queue reports of itself (printer-state, printer-is-accepting-jobs,
// printer-state-reasons).
struct QueueState {
  QueueActivity activity = QueueActivity::Idle;
  bool accepting = true;
  // Keywords such as "media-empty-error" or "paused"; "none" is left out.
  std::vector<std::string> reasons;
};

// One job on a queue.
struct SpoolerJob {
  std::string queue;
  int id = 0;
};

class Spooler {
 public:
  virtual ~Spooler() = default;

  // The destination that lp would print to: the user's or the server's
  // default. Done without a value when the server answers and has none.
  virtual SpoolerResult<std::optional<std::string>> DefaultDestination() = 0;
  virtual SpoolerResult<QueueState> StateOf(const std::string& queue) = 0;
  virtual SpoolerResult<SpoolerJob> CreateJob(const std::string& queue,
                                              const std::string& title) = 0;
  // Opens the job's one document, of format text/plain; Write and
  // FinishDocument then work on it.
  virtual SpoolerAnswer StartDocument(const SpoolerJob& job) = 0;
  // Hands the bytes to the server at once.
  virtual SpoolerAnswer Write(std::string_view bytes) = 0;
  // Ends the document and the job: Done means that the server has accepted
  // the whole job.
  virtual SpoolerAnswer FinishDocument() = 0;
  // Drops an open document as well.
  virtual SpoolerAnswer CancelJob(const SpoolerJob& job) = 0;
  // The ids of the user's jobs on the queue with this job-name that have not
  // ended: a job whose creation the server may have carried out without its
  // answer reaching the program.
  virtual SpoolerResult<std::vector<int>> JobsNamed(const std::string& queue,
                                                    const std::string& name) = 0;
};

// The CUPS server that libcups finds (CUPS_SERVER, client.conf, the local
// socket), asked with the given patience per request. Without libcups in the
// build: MakeNoSpooler.
std::unique_ptr<Spooler> MakeSystemSpooler(int patienceMilliseconds);
// A spooler without a server: no default destination and no queue.
std::unique_ptr<Spooler> MakeNoSpooler();
#ifdef LEXIPHON_WITH_CUPS
// The spooler over libcups (cups_spooler.cpp), which MakeSystemSpooler picks.
std::unique_ptr<Spooler> MakeCupsSpooler(int patienceMilliseconds);
#endif

}  // namespace lexiphon
