// The printer as a CUPS queue: one job per printout with its exact bytes,
// the numbers of the causes a queue reports, and retries that replay the
// printout into a new job so that it reaches the paper whole and once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/channels/printer/cups_printer.h"
#include "support/fake_spooler.h"
#include "support/listings.h"
#include "support/retries.h"

namespace lexiphon {
namespace {

using testing::FakeJob;
using testing::FakeSpooler;
using testing::SpoolerCall;
using Fate = FakeJob::Fate;

constexpr const char* kDigits = "2345678";

// The printout's operations, each as the bytes that the channel hands on.
std::vector<std::string> Operations(int words = -1) {
  std::vector<std::string> bytes;
  for (const auto& operation :
       testing::ExpectedOperations(kDigits, testing::ListingEnd::Printer, words)) {
    bytes.push_back(testing::ListingBytes({operation}));
  }
  return bytes;
}

// Runs operations as the listing does: each begins with BeginOperation, and
// a failed one is retried from its start, as Space on the recovery screen
// does, at most `retries` times in all, `between` running before each retry.
// The failures' numbers are collected.
class Listing {
 public:
  explicit Listing(CupsPrinter& printer, int retries = 10, std::function<void()> between = {})
      : printer_(printer), retries_(retries, std::move(between)) {}

  bool Run(const std::vector<std::string>& operations) {
    for (const std::string& operation : operations) {
      const bool done = retries_.Attempt([&] {
        printer_.BeginOperation();
        for (char byte : operation) printer_.Send(byte);
      });
      if (!done) return false;
    }
    return true;
  }
  // The operations, then the end of the printout.
  bool Print(const std::vector<std::string>& operations) {
    return Run(operations) && retries_.Attempt([&] { printer_.EndPrintout(); });
  }
  const std::vector<ErrorNumber>& failures() const { return retries_.failures; }

 private:
  CupsPrinter& printer_;
  testing::Retries retries_;
};

bool Print(CupsPrinter& printer, const std::vector<std::string>& operations) {
  return Listing(printer, 0).Print(operations);
}

std::string Whole(const std::vector<std::string>& operations) {
  std::string bytes;
  for (const std::string& operation : operations) bytes += operation;
  return bytes;
}

// --- Printouts ------------------------------------------------------------------

TEST(CupsPrintout, IsOneJobWithTheListingsBytesStreamedInBlocks) {
  FakeSpooler spooler;
  spooler.AddQueue("office");
  CupsPrinter printer(spooler, "office");
  const std::vector<std::string> operations = Operations();

  // Nothing is asked of the server before the first byte.
  printer.BeginOperation();
  EXPECT_TRUE(spooler.Calls().empty());
  ASSERT_TRUE(Print(printer, operations));

  ASSERT_EQ(spooler.jobs.size(), 1U);
  const FakeJob& job = spooler.jobs[0];
  EXPECT_EQ(job.fate, Fate::Accepted);
  EXPECT_EQ(job.job.queue, "office");
  EXPECT_EQ(job.title.rfind("LEXIPHON ", 0), 0u) << job.title;
  EXPECT_EQ(job.document, testing::ExpectedPrinterBytes(kDigits));
  EXPECT_EQ(job.document.size(), 27042U);
  // Whole operations in blocks of at least 512 bytes while the listing ran,
  // the rest at the end.
  const std::vector<std::size_t>& sizes = spooler.WriteSizes();
  ASSERT_EQ(sizes.size(), 53U);
  for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
    EXPECT_GE(sizes[i], 512U) << "write " << i;
    EXPECT_LT(sizes[i], 512U + 13) << "write " << i;  // the longest operation: 12 bytes
  }
  EXPECT_FALSE(printer.IsOpen());
}

TEST(CupsPrintout, TwoPrintoutsAreTwoJobs) {
  FakeSpooler spooler;
  spooler.AddQueue("office");
  CupsPrinter printer(spooler, "office");
  ASSERT_TRUE(Print(printer, Operations(9)));
  ASSERT_TRUE(Print(printer, Operations(9)));
  ASSERT_EQ(spooler.jobs.size(), 2U);
  for (const FakeJob& job : spooler.jobs) {
    EXPECT_EQ(job.fate, Fate::Accepted);
    EXPECT_EQ(job.document, Whole(Operations(9)));
  }
  // Each job can be told from every other by its name.
  EXPECT_NE(spooler.jobs[0].title, spooler.jobs[1].title);
}

TEST(CupsPrintout, TheDefaultDestinationIsLookedUpForEveryJob) {
  FakeSpooler spooler;
  spooler.AddQueue("office");
  spooler.AddQueue("hall");
  spooler.defaultDestination = "office";
  CupsPrinter printer(spooler, "");
  ASSERT_TRUE(Print(printer, Operations(6)));
  spooler.defaultDestination = "hall";
  ASSERT_TRUE(Print(printer, Operations(6)));
  ASSERT_EQ(spooler.jobs.size(), 2U);
  EXPECT_EQ(spooler.jobs[0].job.queue, "office");
  EXPECT_EQ(spooler.jobs[1].job.queue, "hall");
}

TEST(CupsPrintout, TheRedirectionNamesTheQueue) {
  EXPECT_EQ(CupsQueueOf("cups:office"), "office");
  EXPECT_EQ(CupsQueueOf("cups:"), "");
  EXPECT_EQ(CupsQueueOf("/dev/usb/lp0"), std::nullopt);
  EXPECT_EQ(CupsQueueOf("CUPS:office"), std::nullopt);
  EXPECT_EQ(CupsQueueOf("./cups:office"), std::nullopt);
}

// --- Causes -----------------------------------------------------------------------

QueueState Queue(QueueActivity activity, std::vector<std::string> reasons = {},
                 bool accepting = true) {
  return QueueState{activity, accepting, std::move(reasons)};
}

TEST(CupsCauses, EachCauseHasItsNumberAndLeavesNoJobBehind) {
  struct Case {
    const char* what;
    std::string queue;
    std::function<void(FakeSpooler&)> setUp;
    ErrorNumber number;  // 0: the printout is accepted
  };
  auto state = [](QueueState s) { return [s](FakeSpooler& f) { f.queues["office"] = s; }; };
  auto then = [](std::function<void(FakeSpooler&)> first, std::function<void(FakeSpooler&)> next) {
    return [=](FakeSpooler& f) {
      first(f);
      next(f);
    };
  };
  const auto idle = state(Queue(QueueActivity::Idle));
  const Case cases[] = {
      {"ready", "office", idle, 0},
      {"disabled (cupsdisable)", "office", state(Queue(QueueActivity::Stopped, {"paused"})), 24},
      {"rejecting jobs (cupsreject)", "office",
       state(Queue(QueueActivity::Idle, {}, /*accepting=*/false)), 24},
      {"out of paper while printing", "office",
       state(Queue(QueueActivity::Processing, {"media-empty-error"})), 27},
      {"stopped for paper", "office",
       state(Queue(QueueActivity::Stopped, {"paused", "media-needed"})), 27},
      {"cover open while printing", "office",
       state(Queue(QueueActivity::Processing, {"cover-open-error"})), 25},
      {"paper low is only a warning", "office",
       state(Queue(QueueActivity::Processing, {"media-empty-warning", "toner-low-report"})), 0},
      // A backend need not take the reason back once paper is in.
      {"a reason that the last job left on an idle queue", "office",
       state(Queue(QueueActivity::Idle, {"media-empty-error"})), 0},
      {"no such queue", "NOPE", idle, 68},
      {"a name no queue can have", "a/b", idle, 68},
      {"no server for the queue", "office", then(idle, [](FakeSpooler& f) { f.serverUp = false; }),
       24},
      {"the server stalls", "office",
       then(idle,
            [](FakeSpooler& f) { f.FailNext(SpoolerCall::StateOf, SpoolerAnswer::TimedOut); }),
       24},
      {"jobs refused when created", "office",
       then(
           idle,
           [](FakeSpooler& f) { f.FailNext(SpoolerCall::CreateJob, SpoolerAnswer::NotAccepting); }),
       24},
      {"a document refused", "office",
       then(idle,
            [](FakeSpooler& f) { f.FailNext(SpoolerCall::StartDocument, SpoolerAnswer::Refused); }),
       25},
      {"nothing accepted for ten seconds", "office",
       then(idle, [](FakeSpooler& f) { f.FailNext(SpoolerCall::Write, SpoolerAnswer::TimedOut); }),
       24},
      {"the job cancelled by someone else", "office",
       then(idle, [](FakeSpooler& f) { f.FailNext(SpoolerCall::Write, SpoolerAnswer::NotFound); }),
       25},
      {"the end of the job refused", "office",
       then(
           idle,
           [](FakeSpooler& f) { f.FailNext(SpoolerCall::FinishDocument, SpoolerAnswer::Refused); }),
       25},
      {"the default destination", "",
       then(idle, [](FakeSpooler& f) { f.defaultDestination = "office"; }), 0},
      {"no default destination", "", idle, 68},
      {"no server for the default", "", [](FakeSpooler& f) { f.serverUp = false; }, 68},
      {"the server stalls on the default", "",
       [](FakeSpooler& f) { f.FailNext(SpoolerCall::DefaultDestination, SpoolerAnswer::TimedOut); },
       24},
  };
  for (const Case& c : cases) {
    FakeSpooler spooler;
    c.setUp(spooler);
    CupsPrinter printer(spooler, c.queue);
    Listing listing(printer, 0);
    const bool printed = listing.Print(Operations(9));
    if (c.number == 0) {
      EXPECT_TRUE(printed) << c.what;
      EXPECT_EQ(spooler.JobsThat(Fate::Accepted).size(), 1U) << c.what;
    } else {
      EXPECT_FALSE(printed) << c.what;
      EXPECT_EQ(listing.failures(), std::vector<ErrorNumber>{c.number}) << c.what;
      EXPECT_TRUE(spooler.JobsThat(Fate::Accepted).empty()) << c.what;
    }
    printer.Close();
    EXPECT_TRUE(spooler.JobsThat(Fate::Open).empty() || !spooler.serverUp) << c.what;
    if (c.queue == "a/b") {
      EXPECT_TRUE(spooler.Calls().empty()) << c.what;
    }
  }
}

// --- Retries ------------------------------------------------------------------------

// Whatever request fails, and however, the retried printout is one accepted
// job with every byte once; every other job is cancelled.
TEST(CupsRetries, AFailureAtAnyRequestLeavesOneWholeJob) {
  const std::vector<std::string> operations = Operations(120);  // two blocks and the rest
  FakeSpooler clean;
  clean.AddQueue("office");
  {
    CupsPrinter printer(clean, "office");
    ASSERT_TRUE(Print(printer, operations));
  }
  const SpoolerAnswer answers[] = {SpoolerAnswer::Unreachable, SpoolerAnswer::TimedOut,
                                   SpoolerAnswer::Refused, SpoolerAnswer::NotFound};
  for (std::size_t index = 0; index < clean.Calls().size(); ++index) {
    for (SpoolerAnswer answer : answers) {
      FakeSpooler spooler;
      spooler.AddQueue("office");
      spooler.FailCall(index, answer);
      std::vector<ErrorNumber> failures;
      {
        CupsPrinter printer(spooler, "office");
        Listing listing(printer);
        ASSERT_TRUE(listing.Print(operations)) << "call " << index;
        failures = listing.failures();
      }
      const std::string what = std::string("call ") + std::to_string(index) + " " +
                               testing::SpoolerCallName(clean.Calls()[index]);
      EXPECT_EQ(failures.size(), 1U) << what;
      ASSERT_EQ(spooler.JobsThat(Fate::Accepted).size(), 1U) << what;
      EXPECT_EQ(spooler.JobsThat(Fate::Accepted)[0]->document, Whole(operations)) << what;
      EXPECT_EQ(spooler.JobsThat(Fate::Accepted).size() + spooler.JobsThat(Fate::Cancelled).size(),
                spooler.jobs.size())
          << what;
    }
  }
}

TEST(CupsRetries, AServerGoneInTheMiddleIsAskedToCancelOnceItIsBack) {
  FakeSpooler spooler;
  spooler.AddQueue("office");
  CupsPrinter printer(spooler, "office");
  const std::vector<std::string> operations = Operations(300);
  const std::size_t half = operations.size() / 2;
  ASSERT_TRUE(Listing(printer, 0).Run({operations.begin(), operations.begin() + half}));
  ASSERT_FALSE(spooler.WriteSizes().empty());

  spooler.serverUp = false;
  std::size_t callsWhenBack = 0;
  Listing listing(printer, 1, [&] {
    // Nothing could be cancelled while the server was away.
    EXPECT_TRUE(printer.IsOpen());
    EXPECT_EQ(spooler.jobs[0].fate, Fate::Open);
    spooler.serverUp = true;
    callsWhenBack = spooler.Calls().size();
  });
  ASSERT_TRUE(listing.Print({operations.begin() + half, operations.end()}));
  EXPECT_EQ(listing.failures(), std::vector<ErrorNumber>{24});
  EXPECT_EQ(spooler.Calls().at(callsWhenBack), SpoolerCall::CancelJob);
  ASSERT_EQ(spooler.jobs.size(), 2U);
  EXPECT_EQ(spooler.jobs[0].fate, Fate::Cancelled);
  EXPECT_EQ(spooler.jobs[1].fate, Fate::Accepted);
  EXPECT_EQ(spooler.jobs[1].document, Whole(operations));
  EXPECT_FALSE(printer.IsOpen());
}

TEST(CupsRetries, AStalledServerIsNotAskedToCancelBeforeTheRecoveryScreen) {
  FakeSpooler spooler;
  spooler.AddQueue("office");
  CupsPrinter printer(spooler, "office");
  printer.BeginOperation();
  for (char byte : std::string(600, 'a')) printer.Send(byte);
  spooler.FailNext(SpoolerCall::Write, SpoolerAnswer::TimedOut);
  EXPECT_THROW(printer.BeginOperation(), OutputFailure);
  EXPECT_NE(spooler.Calls().back(), SpoolerCall::CancelJob);
}

TEST(CupsRetries, EndingTheProgramCancelsThePrintoutInProgress) {
  FakeSpooler spooler;
  spooler.AddQueue("office");
  {
    CupsPrinter printer(spooler, "office");
    const std::vector<std::string> operations = Operations(9);
    ASSERT_TRUE(Listing(printer, 0).Run({operations.begin(), operations.begin() + 5}));
    EXPECT_TRUE(printer.IsOpen());
    printer.Close();
    EXPECT_FALSE(printer.IsOpen());
  }
  ASSERT_EQ(spooler.jobs.size(), 1U);
  EXPECT_EQ(spooler.jobs[0].fate, Fate::Cancelled);
}

// The server makes the job but its answer is lost: the program knows the
// job only by the name it gave it, and finds it by that name to cancel it.
TEST(CupsOrphans, AJobWhoseCreationWentUnansweredIsCancelledAtTheRetry) {
  FakeSpooler spooler;
  spooler.AddQueue("office");
  CupsPrinter printer(spooler, "office");
  spooler.loseNextCreation = true;
  Listing listing(printer, 1);
  ASSERT_TRUE(listing.Print(Operations(9)));
  EXPECT_EQ(listing.failures(), std::vector<ErrorNumber>{24});
  ASSERT_EQ(spooler.jobs.size(), 2U);
  EXPECT_EQ(spooler.jobs[0].fate, Fate::Cancelled);
  EXPECT_EQ(spooler.jobs[0].document, "");
  EXPECT_EQ(spooler.jobs[1].fate, Fate::Accepted);
  EXPECT_EQ(spooler.jobs[1].document, Whole(Operations(9)));
  EXPECT_FALSE(printer.IsOpen());
}

// After a lost answer, whatever request fails next (the search by name, the
// cancel, the new job's), the printout ends as one whole accepted job and
// every other job is cancelled.
TEST(CupsOrphans, AFailureAtAnyRequestAfterALostCreationLeavesOneWholeJob) {
  const std::vector<std::string> operations = Operations(120);
  FakeSpooler clean;
  clean.AddQueue("office");
  clean.loseNextCreation = true;
  {
    CupsPrinter printer(clean, "office");
    ASSERT_TRUE(Listing(printer, 1).Print(operations));
  }
  ASSERT_NE(std::find(clean.Calls().begin(), clean.Calls().end(), SpoolerCall::JobsNamed),
            clean.Calls().end());
  for (std::size_t index = 0; index < clean.Calls().size(); ++index) {
    FakeSpooler spooler;
    spooler.AddQueue("office");
    spooler.loseNextCreation = true;
    spooler.FailCall(index, SpoolerAnswer::Unreachable);
    {
      CupsPrinter printer(spooler, "office");
      ASSERT_TRUE(Listing(printer, 3).Print(operations)) << "call " << index;
    }
    const std::string what = std::string("call ") + std::to_string(index) + " " +
                             testing::SpoolerCallName(clean.Calls()[index]);
    ASSERT_EQ(spooler.JobsThat(Fate::Accepted).size(), 1U) << what;
    EXPECT_EQ(spooler.JobsThat(Fate::Accepted)[0]->document, Whole(operations)) << what;
    EXPECT_TRUE(spooler.JobsThat(Fate::Open).empty()) << what;
  }
}

TEST(CupsOrphans, AJobWhoseCreationWentUnansweredIsCancelledAtTheEnd) {
  FakeSpooler spooler;
  spooler.AddQueue("office");
  CupsPrinter printer(spooler, "office");
  spooler.loseNextCreation = true;
  EXPECT_FALSE(Listing(printer, 0).Print(Operations(9)));
  EXPECT_TRUE(printer.IsOpen());
  printer.Close();
  ASSERT_EQ(spooler.jobs.size(), 1U);
  EXPECT_EQ(spooler.jobs[0].fate, Fate::Cancelled);
  EXPECT_FALSE(printer.IsOpen());
}

// At the end, a server that does not answer is asked once, and the end goes
// on without waiting for it again.
TEST(CupsOrphans, TheEndAsksAServerAwayOnceAndGivesUp) {
  FakeSpooler spooler;
  spooler.AddQueue("office");
  CupsPrinter printer(spooler, "office");
  spooler.loseNextCreation = true;
  EXPECT_FALSE(Listing(printer, 0).Print(Operations(9)));
  spooler.serverUp = false;
  const std::size_t before = spooler.Calls().size();
  printer.Close();
  EXPECT_EQ(spooler.Calls().size(), before + 1);
  EXPECT_EQ(spooler.Calls().back(), SpoolerCall::JobsNamed);
  EXPECT_FALSE(printer.IsOpen());
}

}  // namespace
}  // namespace lexiphon
