#include "console/channels/printer/cups_printer.h"

#include <unistd.h>

#include <ctime>
#include <utility>

#include "console/channels/fail.h"

namespace lexiphon {
namespace {

constexpr std::string_view kCupsPrefix = "cups:";
// The printout goes to the server in blocks of at least this many bytes, as
// operations begin, and the rest at its end: a request for every operation
// would cost more than the listing itself.
constexpr std::size_t kStreamBlock = 512;
// The name under which the job is listed in the queue, before what tells it
// from every other job.
constexpr const char* kJobTitle = "LEXIPHON";

// A name that no other job of this run or of another has: the process, the
// time it first printed, and a count of the run's jobs.
std::string NewJobName() {
  static const std::string run =
      std::to_string(::getpid()) + "-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  static int count = 0;
  return std::string(kJobTitle) + " " + run + "-" + std::to_string(++count);
}

// A name that CUPS could have given a queue: at most 127 bytes, none of them
// a blank, a control character, or one of / \ ? ' " #. Any other name cannot
// exist, and never reaches a request.
bool IsQueueName(std::string_view name) {
  if (name.empty() || name.size() > 127) return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 127) return false;
    if (std::string_view("/\\?'\"#").find(c) != std::string_view::npos) return false;
  }
  return true;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// A reason at the level of an error: "-error", or no level at all.
bool IsErrorReason(std::string_view reason) {
  return !EndsWith(reason, "-warning") && !EndsWith(reason, "-report");
}

bool IsOutOfPaper(std::string_view reason) {
  return (StartsWith(reason, "media-empty") || StartsWith(reason, "media-needed")) &&
         IsErrorReason(reason);
}

// The server is gone or stalls: it is asked to cancel when it is needed
// again, not while the user waits for the recovery screen.
bool ServerAway(SpoolerAnswer answer) {
  return answer == SpoolerAnswer::Unreachable || answer == SpoolerAnswer::TimedOut;
}

}  // namespace

std::optional<std::string> CupsQueueOf(std::string_view redirection) {
  if (!StartsWith(redirection, kCupsPrefix)) return std::nullopt;
  return std::string(redirection.substr(kCupsPrefix.size()));
}

// The reasons tell of the printer while a job runs on it, and after it has
// stopped the queue. On an idle queue they are what the last job left behind
// (a backend need not take back "media-empty-error" once paper is in), and
// CUPS prints there all the same.
ErrorNumber QueueProblem(const QueueState& state) {
  if (state.activity != QueueActivity::Idle) {
    for (const std::string& reason : state.reasons) {
      if (IsOutOfPaper(reason)) return errors::kOutOfPaper;
    }
    for (const std::string& reason : state.reasons) {
      if (EndsWith(reason, "-error")) return errors::kDeviceFault;
    }
  }
  if (state.activity == QueueActivity::Stopped || !state.accepting) return errors::kDeviceTimeout;
  return 0;
}

CupsPrinter::CupsPrinter(Spooler& spooler, std::string queue)
    : spooler_(spooler), queue_(std::move(queue)) {}

CupsPrinter::~CupsPrinter() { Close(); }

void CupsPrinter::BeginOperation() {
  // The retry produces the failed operation's bytes anew.
  if (failed_) printout_.resize(operationStart_);
  failed_ = false;
  operationStart_ = printout_.size();
  if (job_ && printout_.size() - streamed_ >= kStreamBlock) Stream();
}

void CupsPrinter::Send(char byte) {
  if (!job_) StartJob();
  printout_ += byte;
}

void CupsPrinter::EndPrintout() {
  BeginOperation();
  if (printout_.empty()) return;
  if (!job_) StartJob();
  Stream();
  CheckDocumentRequest(spooler_.FinishDocument());
  job_.reset();
  printout_.clear();
  operationStart_ = 0;
  streamed_ = 0;
}

void CupsPrinter::Close() {
  Abandon();
  printout_.clear();
  operationStart_ = 0;
  streamed_ = 0;
  failed_ = false;
  CancelAbandonedJobs();
  // A server that cannot be reached now dropped the unfinished document with
  // its connection: the job it keeps holds nothing and prints nothing.
  abandoned_.clear();
}

// Creates the job and hands it what the printout holds so far: everything
// before the operation under way.
void CupsPrinter::StartJob() {
  CancelAbandonedJobs();
  if (!abandoned_.empty()) FailJob(errors::kDeviceTimeout, SpoolerAnswer::Unreachable);
  const std::string queue = QueueForJob();
  SpoolerResult<QueueState> state = spooler_.StateOf(queue);
  CheckQueueRequest(state.answer);
  if (ErrorNumber problem = QueueProblem(state.value); problem != 0) {
    FailJob(problem, SpoolerAnswer::Done);
  }
  jobName_ = NewJobName();
  SpoolerResult<SpoolerJob> created = spooler_.CreateJob(queue, jobName_);
  // Unanswered, the creation may still have made the job.
  if (ServerAway(created.answer)) abandoned_.push_back({queue, 0, jobName_});
  CheckQueueRequest(created.answer);
  job_ = created.value;
  CheckDocumentRequest(spooler_.StartDocument(*job_));
  streamed_ = 0;
  Stream();
}

std::string CupsPrinter::QueueForJob() {
  if (!queue_.empty()) {
    if (!IsQueueName(queue_)) FailJob(errors::kDeviceUnavailable, SpoolerAnswer::NotFound);
    return queue_;
  }
  SpoolerResult<std::optional<std::string>> found = spooler_.DefaultDestination();
  // A server that stalls is there, but not ready; one that does not answer
  // at all, or has no default, gives no printer.
  if (found.answer == SpoolerAnswer::TimedOut) FailJob(errors::kDeviceTimeout, found.answer);
  if (!found.Ok() || !found.value) FailJob(errors::kDeviceUnavailable, found.answer);
  return *found.value;
}

void CupsPrinter::Stream() {
  if (streamed_ == printout_.size()) return;
  CheckDocumentRequest(spooler_.Write(std::string_view(printout_).substr(streamed_)));
  streamed_ = printout_.size();
}

void CupsPrinter::CancelAbandonedJobs() {
  std::vector<LeftJob> left;
  bool away = false;
  for (const LeftJob& job : abandoned_) {
    if (away) {
      left.push_back(job);
    } else {
      away = ServerAway(CancelLeftJob(job, left));
    }
  }
  abandoned_ = std::move(left);
}

// Done, or nothing left to cancel (the job is gone or already over), or the
// server away: then the job goes to `left`.
SpoolerAnswer CupsPrinter::CancelLeftJob(const LeftJob& job, std::vector<LeftJob>& left) {
  if (job.id != 0) {
    const SpoolerAnswer answer = spooler_.CancelJob(SpoolerJob{job.queue, job.id});
    if (ServerAway(answer)) left.push_back(job);
    return answer;
  }
  SpoolerResult<std::vector<int>> found = spooler_.JobsNamed(job.queue, job.name);
  if (ServerAway(found.answer)) {
    left.push_back(job);
    return found.answer;
  }
  for (int id : found.value) {
    const LeftJob named{job.queue, id, job.name};
    if (ServerAway(CancelLeftJob(named, left))) return SpoolerAnswer::Unreachable;
  }
  return found.answer;
}

void CupsPrinter::Abandon() {
  if (job_) abandoned_.push_back({job_->queue, job_->id, jobName_});
  job_.reset();
}

void CupsPrinter::FailJob(ErrorNumber number, SpoolerAnswer cause) {
  Abandon();
  failed_ = true;
  streamed_ = 0;
  if (!ServerAway(cause)) CancelAbandonedJobs();
  Fail(number);
}

// A request's answer: the job goes on, or fails with its cause. What is not
// found tells apart the requests: a queue that does not exist is no printer
// (68), a job that is gone (cancelled by someone else) is a fault (25).
void CupsPrinter::Check(SpoolerAnswer answer, ErrorNumber notFound) {
  switch (answer) {
    case SpoolerAnswer::Done:
      return;
    case SpoolerAnswer::NotFound:
      FailJob(notFound, answer);
    case SpoolerAnswer::Refused:
      FailJob(errors::kDeviceFault, answer);
    case SpoolerAnswer::Unreachable:
    case SpoolerAnswer::TimedOut:
    case SpoolerAnswer::NotAccepting:
      FailJob(errors::kDeviceTimeout, answer);
  }
}

void CupsPrinter::CheckQueueRequest(SpoolerAnswer answer) {
  Check(answer, errors::kDeviceUnavailable);
}

void CupsPrinter::CheckDocumentRequest(SpoolerAnswer answer) {
  Check(answer, errors::kDeviceFault);
}

}  // namespace lexiphon
