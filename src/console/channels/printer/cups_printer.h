// The printer as a CUPS queue: each printout is one job, created by its
// first byte, its bytes streamed to the server in blocks as the output
// operations run, closed by EndPrintout after the form feed. Only a job that the server has
// accepted whole counts as printed.
//
// A retry never prints half a printout: a failure cancels the job, and the
// retried operation starts a new job that carries every byte of the printout
// produced before it, so the listing goes on where it stopped and the
// printout reaches the paper whole and once.
//
// Every job gets a name of its own ("LEXIPHON", the process and its start,
// a count): a creation whose answer never came may still have made the job
// on the server, and that job is looked for by its name and cancelled, at
// the retry or at the end of the program, like any other job left behind.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/channels/printer/printer_destination.h"
#include "console/channels/printer/spooler.h"
#include "console/error_numbers.h"

namespace lexiphon {

// The queue that a redirection such as "cups:QUEUE" names; an empty queue
// ("cups:") means CUPS's default destination. None for any other
// redirection, which names a path.
std::optional<std::string> CupsQueueOf(std::string_view redirection);

// Why a queue cannot take a printout now, or 0: out of paper (27), another
// error that the printer reports (25), stopped or not accepting jobs (24).
ErrorNumber QueueProblem(const QueueState& state);

class CupsPrinter final : public PrinterDestination {
 public:
  // An empty queue means the default destination, looked up at each job.
  CupsPrinter(Spooler& spooler, std::string queue);
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;
  ~CupsPrinter() override;

  void BeginOperation() override;
  void Send(char byte) override;
  void EndPrintout() override;
  // A job still to be cancelled.
  bool IsOpen() const override { return job_.has_value() || !abandoned_.empty(); }
  // Cancels the printout in progress: nothing of it is printed.
  void Close() override;

 private:
  // A job left behind: its id, or 0 when its creation went unanswered.
  struct LeftJob {
    std::string queue;
    int id = 0;
    std::string name;
  };

  void StartJob();
  std::string QueueForJob();
  void Stream();
  // Asks the server to cancel the jobs left behind, until it stops
  // answering: those it could not be asked about stay for the next time.
  void CancelAbandonedJobs();
  SpoolerAnswer CancelLeftJob(const LeftJob& job, std::vector<LeftJob>& left);
  void Abandon();
  // Fails the operation: the job is cancelled, and the retry replays the
  // printout into a new one. The cause is the spooler's answer.
  [[noreturn]] void FailJob(ErrorNumber number, SpoolerAnswer cause);
  void Check(SpoolerAnswer answer, ErrorNumber notFound);
  void CheckQueueRequest(SpoolerAnswer answer);
  void CheckDocumentRequest(SpoolerAnswer answer);

  Spooler& spooler_;
  std::string queue_;
  // Every byte of this printout produced so far.
  std::string printout_;
  // Where the operation under way began in printout_.
  std::size_t operationStart_ = 0;
  // How much of printout_ the job holds.
  std::size_t streamed_ = 0;
  std::optional<SpoolerJob> job_;
  std::string jobName_;
  // Failed jobs that the server could not be asked to cancel yet.
  std::vector<LeftJob> abandoned_;
  bool failed_ = false;
};

}  // namespace lexiphon
