/*
 * Plays a print server in memory. Each request goes through Begin, which logs it and decides
 * whether a fault answers in its place; only Done lets the request look at queues or jobs. A job
 * starts Open, takes its document through StartDocument, Write and FinishDocument in that order,
 * and ends Accepted or Cancelled. Those three calls share document_, so Write and FinishDocument
 * act on the job last started and not on one that the caller names.
 */
#include "support/fake_spooler.h"

#include <utility>

namespace lexiphon::testing {

const char* SpoolerCallName(SpoolerCall call) {
  switch (call) {
    case SpoolerCall::DefaultDestination:
      return "DefaultDestination";
    case SpoolerCall::StateOf:
      return "StateOf";
    case SpoolerCall::CreateJob:
      return "CreateJob";
    case SpoolerCall::StartDocument:
      return "StartDocument";
    case SpoolerCall::Write:
      return "Write";
    case SpoolerCall::FinishDocument:
      return "FinishDocument";
    case SpoolerCall::CancelJob:
      return "CancelJob";
    case SpoolerCall::JobsNamed:
      return "JobsNamed";
  }
  return "?";
}

// The pointers lead into jobs, so they hold only until a later CreateJob makes that vector grow.
std::vector<const FakeJob*> FakeSpooler::JobsThat(FakeJob::Fate fate) const {
  std::vector<const FakeJob*> found;
  for (const FakeJob& job : jobs) {
    if (job.fate == fate) found.push_back(&job);
  }
  return found;
}

// The last rule that matches wins: FailNext for this kind beats FailCall for this index, which
// beats serverUp. A fault set to Done therefore lets a request through even with the server down.
SpoolerAnswer FakeSpooler::Begin(SpoolerCall call) {
  const std::size_t index = calls_.size();
  calls_.push_back(call);
  SpoolerAnswer answer = serverUp ? SpoolerAnswer::Done : SpoolerAnswer::Unreachable;
  if (auto at = failAt_.find(index); at != failAt_.end()) answer = at->second;
  if (auto next = failNext_.find(call); next != failNext_.end()) {
    answer = next->second;
    failNext_.erase(next);
  }
  const bool documentCall = call == SpoolerCall::StartDocument || call == SpoolerCall::Write ||
                            call == SpoolerCall::FinishDocument;
  // The job itself stays Open with the bytes it had. Further writes answer Refused, and so does a
  // new StartDocument for it, because documentStarted remains set.
  if (answer != SpoolerAnswer::Done && documentCall) document_.reset();
  return answer;
}

FakeJob* FakeSpooler::Find(const SpoolerJob& job) {
  for (FakeJob& known : jobs) {
    if (known.job.id == job.id && known.job.queue == job.queue) return &known;
  }
  return nullptr;
}

SpoolerResult<std::optional<std::string>> FakeSpooler::DefaultDestination() {
  if (SpoolerAnswer answer = Begin(SpoolerCall::DefaultDestination);
      answer != SpoolerAnswer::Done) {
    return {std::nullopt, answer};
  }
  return {defaultDestination, SpoolerAnswer::Done};
}

SpoolerResult<QueueState> FakeSpooler::StateOf(const std::string& queue) {
  if (SpoolerAnswer answer = Begin(SpoolerCall::StateOf); answer != SpoolerAnswer::Done) {
    return {{}, answer};
  }
  auto found = queues.find(queue);
  if (found == queues.end()) return {{}, SpoolerAnswer::NotFound};
  return {found->second, SpoolerAnswer::Done};
}

SpoolerResult<SpoolerJob> FakeSpooler::CreateJob(const std::string& queue,
                                                 const std::string& title) {
  if (SpoolerAnswer answer = Begin(SpoolerCall::CreateJob); answer != SpoolerAnswer::Done) {
    return {{}, answer};
  }
  auto found = queues.find(queue);
  if (found == queues.end()) return {{}, SpoolerAnswer::NotFound};
  if (!found->second.accepting) return {{}, SpoolerAnswer::NotAccepting};
  FakeJob job;
  // Ids are the position in jobs plus one, across all queues: after two jobs, the next gets id 3
  // whatever its queue.
  job.job = SpoolerJob{queue, static_cast<int>(jobs.size()) + 1};
  job.title = title;
  jobs.push_back(job);
  // The job is already in jobs here, so the caller gets no id but can still find it with
  // JobsNamed. The flag is used up only by a creation that would have succeeded.
  if (std::exchange(loseNextCreation, false)) return {{}, SpoolerAnswer::TimedOut};
  return {job.job, SpoolerAnswer::Done};
}

SpoolerAnswer FakeSpooler::StartDocument(const SpoolerJob& job) {
  if (SpoolerAnswer answer = Begin(SpoolerCall::StartDocument); answer != SpoolerAnswer::Done) {
    return answer;
  }
  FakeJob* known = Find(job);
  if (known == nullptr) return SpoolerAnswer::NotFound;
  if (known->fate != FakeJob::Fate::Open || known->documentStarted) return SpoolerAnswer::Refused;
  known->documentStarted = true;
  // An index stays valid when CreateJob makes jobs reallocate; the pointer would not.
  document_ = static_cast<std::size_t>(known - jobs.data());
  return SpoolerAnswer::Done;
}

SpoolerAnswer FakeSpooler::Write(std::string_view bytes) {
  if (SpoolerAnswer answer = Begin(SpoolerCall::Write); answer != SpoolerAnswer::Done) {
    return answer;
  }
  if (!document_) return SpoolerAnswer::Refused;
  jobs[*document_].document += bytes;
  writeSizes_.push_back(bytes.size());
  return SpoolerAnswer::Done;
}

SpoolerAnswer FakeSpooler::FinishDocument() {
  if (SpoolerAnswer answer = Begin(SpoolerCall::FinishDocument); answer != SpoolerAnswer::Done) {
    return answer;
  }
  if (!document_) return SpoolerAnswer::Refused;
  jobs[*document_].fate = FakeJob::Fate::Accepted;
  document_.reset();
  return SpoolerAnswer::Done;
}

SpoolerAnswer FakeSpooler::CancelJob(const SpoolerJob& job) {
  // This comes before Begin, so the open document is dropped even when the cancel fails or names
  // another job.
  document_.reset();
  if (SpoolerAnswer answer = Begin(SpoolerCall::CancelJob); answer != SpoolerAnswer::Done) {
    return answer;
  }
  FakeJob* known = Find(job);
  if (known == nullptr) return SpoolerAnswer::NotFound;
  // An accepted job is the printer's now; CUPS answers "not possible".
  if (known->fate == FakeJob::Fate::Accepted) return SpoolerAnswer::Refused;
  // Cancelling a cancelled job again also answers Done.
  known->fate = FakeJob::Fate::Cancelled;
  return SpoolerAnswer::Done;
}

SpoolerResult<std::vector<int>> FakeSpooler::JobsNamed(const std::string& queue,
                                                       const std::string& name) {
  if (SpoolerAnswer answer = Begin(SpoolerCall::JobsNamed); answer != SpoolerAnswer::Done) {
    return {{}, answer};
  }
  std::vector<int> ids;
  for (const FakeJob& job : jobs) {
    // An accepted job is not over either until it is printed; the fake
    // prints at once.
    if (job.job.queue == queue && job.title == name && job.fate == FakeJob::Fate::Open) {
      ids.push_back(job.job.id);
    }
  }
  return {ids, SpoolerAnswer::Done};
}

}  // namespace lexiphon::testing
