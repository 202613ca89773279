#include "commands/batch.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "lexicon/telephone_number.h"

namespace lexiphon {
namespace {

// A batch of lines: large enough that handing it to a thread costs little
// against answering it, small enough that a few of them are all the memory.
constexpr std::size_t kBatchLines = 256;
constexpr std::size_t kBatchBytes = 32 * 1024;

struct Item {
  std::size_t offset, length;  // of its text in the batch's text
  InputText input;
  LineAnswer answer;
  bool answered = false;  // by the reading itself (a line too long)
};

struct Batch {
  std::string text;
  std::vector<Item> items;
  bool done = false;
};

// The batches in flight, oldest first: the threads answer them, the
// caller's thread reads the input and gives out the oldest once done.
class Pipeline {
 public:
  Pipeline(CommandRun& run, int jobs, const Answer& answer, const Deliver& deliver)
      : run_(run),
        answer_(answer),
        deliver_(deliver),
        most_(2 * static_cast<std::size_t>(jobs) + 2) {
    for (int n = 0; n < jobs && jobs > 1; ++n) {
      try {
        workers_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // a limit on threads or memory: those there are answer all
      }
    }
  }
  ~Pipeline() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    ready_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  // Hands on the batch being filled, once it holds anything.
  void Send(Batch batch) {
    if (batch.items.empty()) return;
    if (workers_.empty()) {
      AnswerAll(batch);
      batch.done = true;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    inFlight_.push_back(std::move(batch));
    if (!workers_.empty()) {
      waiting_.push_back(&inFlight_.back());
      ready_.notify_one();
    }
    // Those done are given out; a full pipeline waits for its oldest.
    while (!inFlight_.empty() && (inFlight_.front().done || inFlight_.size() > most_)) {
      GiveOutOldest(lock);
    }
  }
  // Gives out every batch sent, waiting for the last.
  void Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!inFlight_.empty()) GiveOutOldest(lock);
  }

 private:
  void AnswerAll(Batch& batch) {
    for (Item& item : batch.items) {
      if (item.answered) continue;
      item.input.text = std::string_view(batch.text).substr(item.offset, item.length);
      answer_(item.input, item.answer);
    }
  }

  void GiveOutOldest(std::unique_lock<std::mutex>& lock) {
    done_.wait(lock, [this] { return inFlight_.front().done; });
    Batch batch = std::move(inFlight_.front());
    inFlight_.pop_front();
    lock.unlock();
    for (Item& item : batch.items) {
      if (run_.OutputOpen()) deliver_(item.input.line, item.answer);
    }
    lock.lock();
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ready_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      Batch* batch = waiting_.front();
      waiting_.pop_front();
      lock.unlock();
      AnswerAll(*batch);
      lock.lock();
      batch->done = true;
      done_.notify_all();
    }
  }

  CommandRun& run_;
  const Answer& answer_;
  const Deliver& deliver_;
  const std::size_t most_;  // batches in flight at most
  std::mutex mutex_;
  std::condition_variable ready_, done_;
  std::deque<Batch> inFlight_;  // a deque: the workers hold pointers into it
  std::deque<Batch*> waiting_;  // for a worker
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

// One line after the other on the caller's thread, each answer written as
// it is made.
void AnswerInTurn(CommandRun& run, bool skipBlank, const Answer& answer, const Deliver& deliver) {
  bool first = true;
  bool several = false;
  run.ForEachText(
      {},
      [&](std::string_view text, int line) {
        // Whether a first line has company is known only once more is read.
        several = several || !first;
        first = false;
        LineAnswer into;
        into.direct = &run;
        answer({text, line, several || run.MoreLinesFollow()}, into);
        deliver(line, into);
      },
      skipBlank);
}

void Add(Batch& batch, std::string_view text, InputText input) {
  batch.items.push_back({batch.text.size(), text.size(), input, {}, false});
  batch.text.append(text);
}

}  // namespace

void AnswerEach(CommandRun& run, const std::vector<std::string_view>& operands, int jobs,
                bool skipBlank, const Answer& answer, const Deliver& deliver) {
  if (!operands.empty()) {
    const bool several = operands.size() > 1;
    for (std::string_view operand : operands) {
      if (!run.OutputOpen()) return;
      LineAnswer into;
      into.direct = &run;
      answer({operand, 0, several}, into);
      deliver(0, into);
    }
    return;
  }
  if (jobs <= 1) return AnswerInTurn(run, skipBlank, answer, deliver);
  Pipeline pipeline(run, jobs, answer, deliver);
  Batch batch;
  // Someone typing numbers sees each one's answer before typing the next;
  // from a file the output still goes in large blocks.
  InputLines lines(run.input(), [&] {
    pipeline.Send(std::move(batch));
    batch = {};
    pipeline.Drain();
    run.output.Flush();
  });
  bool first = true;
  std::string_view line;
  for (;;) {
    const InputLines::Result result = lines.Next(line);
    if (result == InputLines::Result::End || !run.OutputOpen()) break;
    if (result == InputLines::Result::Failed) {
      pipeline.Send(std::move(batch));
      pipeline.Drain();
      run.Error(std::string("cannot read the standard input: ") + std::strerror(lines.error()));
      return;
    }
    const int number = lines.lineNumber();
    if (result == InputLines::Result::TooLong) {
      Add(batch, {}, {{}, number, true});
      batch.items.back().answered = true;
      batch.items.back().answer.error =
          "longer than " + std::to_string(InputLines::kLongestLine) + " bytes";
    } else if (!skipBlank || !TrimBlanks(line).empty()) {
      // A first line has company unless the input is known to end after it.
      const bool several = !first || lines.MoreFollow();
      first = false;
      Add(batch, line, {{}, number, several});
    }
    if (batch.items.size() == kBatchLines || batch.text.size() >= kBatchBytes) {
      pipeline.Send(std::move(batch));
      batch = {};
    }
  }
  pipeline.Send(std::move(batch));
  pipeline.Drain();
}

void DeliverPlainly(CommandRun& run, int line, LineAnswer& answer) {
  if (answer.found) run.ResultPrinted();
  if (!answer.out.empty()) run.output.Write(answer.out);
  if (!answer.error.empty()) run.Error(line, answer.error);
}

}  // namespace lexiphon
