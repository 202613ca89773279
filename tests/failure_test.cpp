/*
 * Follows a failed output operation through RunOutputOperation. When a recovery screen is active
 * it takes the failure and can have the operation tried again, or leave by an exception. With no
 * active screen, or with recovery already under way, a fatal report is written and ProgramEnd is
 * thrown. The tests drive this with an operation that fails a set number of times and with screens
 * reduced to small lambdas, and read the report from the screen. The failure state is shared: it
 * holds the active screen, the recovery flag and the current number.
 */
#include "console/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/test_program.h"

namespace lexiphon {
namespace {

using testing::TestProgram;

// An operation that fails with the given numbers, one per attempt, and then
// succeeds.
struct FlakyOperation {
  std::vector<ErrorNumber> failures;
  int attempts = 0;
  void operator()() {
    ++attempts;
    // The count has already gone up, so attempt 1 throws the first number. With 61, 52, 52 the
    // first three attempts fail and the fourth returns.
    if (attempts <= static_cast<int>(failures.size())) throw OutputFailure{failures[attempts - 1]};
  }
};

// On a blank row the search finds nothing and returns npos; adding 1 wraps to 0, which gives an
// empty string.
std::string Trimmed(const std::string& row) { return row.substr(0, row.find_last_not_of(' ') + 1); }

TEST(FailureTransfer, WithoutRecoveryScreenTheFatalReportEndsTheProgram) {
  TestProgram t;
  // The cursor is left in the middle of a row to show that the report starts at the left edge of
  // the next one.
  t.program.console.MoveCursor(13, 10);
  FlakyOperation operation{{71}};
  EXPECT_THROW(RunOutputOperation(t.program.Layer(), FailurePlace::CloseListFile, operation),
               ProgramEnd);
  EXPECT_EQ(operation.attempts, 1);
  const Screen& screen = t.program.console.screen();
  // The number picks the message and the place picks the address: CloseListFile gives 0001:0009
  // here, PrinterWordLineEnd gives 0002:0006 in the next test.
  EXPECT_EQ(Trimmed(screen.RowText(14)),
            "Disk not ready in line 0 of module LEXIPHON at address 0001:0009");
  EXPECT_EQ(screen.Row(), 15);
  EXPECT_EQ(t.keyboard.discards, 0) << "no key is awaited when the keyboard is redirected";
}

TEST(FailureTransfer, FatalReportOnATerminalWaitsForOneFreshKey) {
  TestProgram t;
  t.keyboard.interactive = true;
  // These keys are waiting before the failure happens. They must be discarded, or the first of
  // them would answer the prompt before anyone could read the report.
  t.keyboard.Type("typed ahead");
  t.program.console.MoveCursor(3, 1);
  FlakyOperation operation{{99}};
  EXPECT_THROW(RunOutputOperation(t.program.Layer(), FailurePlace::PrinterWordLineEnd, operation),
               ProgramEnd);
  const Screen& screen = t.program.console.screen();
  EXPECT_EQ(Trimmed(screen.RowText(4)),
            "Unprintable error in line 0 of module LEXIPHON at address 0002:0006");
  EXPECT_EQ(Trimmed(screen.RowText(6)), "Hit any key to return to system");
  EXPECT_EQ(t.keyboard.discards, 1);
  EXPECT_GT(t.keyboard.slept, 0.0);
}

TEST(FailureTransfer, RecoveryScreenRetriesUntilTheOperationSucceeds) {
  TestProgram t;
  int screens = 0;
  std::vector<ErrorNumber> seen;
  t.program.failure.activeRecovery = ActiveRecovery::Disk;
  t.program.failure.diskRecoveryScreen = [&] {
    ++screens;
    // The number can be read only while the failure is being handled; after the operation succeeds
    // it is 0 again, as checked below.
    seen.push_back(CurrentErrorNumber(t.program.failure));
    EXPECT_TRUE(t.program.failure.inRecovery);
    // Asking for the retry is the screen's task, and it does so once per failure: three failures,
    // three screens, four attempts.
    RetryFailedOperation(t.program.failure);
  };
  FlakyOperation operation{{61, 52, 52}};
  RunOutputOperation(t.program.Layer(), FailurePlace::ListFileWordFirstLetters, operation);
  EXPECT_EQ(operation.attempts, 4);
  EXPECT_EQ(screens, 3);
  EXPECT_EQ(seen, (std::vector<ErrorNumber>{61, 52, 52}));
  EXPECT_EQ(CurrentErrorNumber(t.program.failure), 0);
  EXPECT_FALSE(t.program.failure.inRecovery);
}

TEST(FailureTransfer, TheSelectedScreenTakesTheFailure) {
  TestProgram t;
  std::string taken;
  t.program.failure.diskRecoveryScreen = [&] {
    taken += "disk ";
    RetryFailedOperation(t.program.failure);
  };
  t.program.failure.printerRecoveryScreen = [&] {
    taken += "printer ";
    RetryFailedOperation(t.program.failure);
  };
  // Both screens are installed throughout, so this setting alone decides which of them is run.
  t.program.failure.activeRecovery = ActiveRecovery::Printer;
  FlakyOperation printing{{27}};
  RunOutputOperation(t.program.Layer(), FailurePlace::PrinterFormFeed, printing);
  t.program.failure.activeRecovery = ActiveRecovery::Disk;
  FlakyOperation writing{{70}};
  RunOutputOperation(t.program.Layer(), FailurePlace::OpenListFile, writing);
  EXPECT_EQ(taken, "printer disk ");
}

TEST(FailureTransfer, EscOnTheRecoveryScreenAbandonsTheOperation) {
  TestProgram t;
  t.program.failure.activeRecovery = ActiveRecovery::Disk;
  // The exception must pass through RunOutputOperation untouched, with no further attempt and no
  // fatal report in its place.
  t.program.failure.diskRecoveryScreen = [] { throw ClosingRequested{}; };
  FlakyOperation operation{{61}};
  EXPECT_THROW(RunOutputOperation(t.program.Layer(), FailurePlace::OpenListFile, operation),
               ClosingRequested);
  EXPECT_EQ(operation.attempts, 1);
}

TEST(FailureTransfer, AFailureWhileTheProgramEndsIsFatal) {
  TestProgram t;
  t.program.failure.activeRecovery = ActiveRecovery::Disk;
  bool screenRan = false;
  t.program.failure.diskRecoveryScreen = [&] { screenRan = true; };
  // Set by hand to stand for a failure during recovery. Although a disk screen is active, it must
  // not run again, since a second failure there could otherwise lead back to it without end.
  t.program.failure.inRecovery = true;
  FlakyOperation operation{{61}};
  EXPECT_THROW(RunOutputOperation(t.program.Layer(), FailurePlace::CloseListFile, operation),
               ProgramEnd);
  EXPECT_FALSE(screenRan);
  EXPECT_EQ(Trimmed(t.program.console.screen().RowText(2)),
            "Disk full in line 0 of module LEXIPHON at address 0001:0009");
}

// Esc on the disk screen after a closing that failed: the end of the
// program closes the file once more, fails once more, and reports it once.
TEST(FailureTransfer, AClosingThatKeepsFailingIsReportedOnce) {
  TestProgram t;
  // The -1 keeps the sync failing, so that the closing below and the one at the end of the program
  // both meet the error.
  t.host.FailNext(testing::HostCall::Sync, EIO, -1);
  t.program.listFile.Open("x");
  t.program.listFile.WriteText("abc");
  t.program.failure.activeRecovery = ActiveRecovery::Disk;
  t.program.failure.diskRecoveryScreen = [] { throw ClosingRequested{}; };
  EXPECT_THROW(RunOutputOperation(t.program.Layer(), FailurePlace::CloseListFile,
                                  [&] { t.program.listFile.Close(); }),
               ClosingRequested);
  EXPECT_THROW(CloseAllChannels(t.program.Layer()), ProgramEnd);
  int reports = 0;
  // The whole screen is searched, because the point is how many reports there are and not where
  // they stand.
  for (int row = 1; row <= 25; ++row) {
    const std::string text = Trimmed(t.program.console.screen().RowText(row));
    if (text.find("in line 0 of module") == std::string::npos) continue;
    EXPECT_EQ(text, "Device I/O error in line 0 of module LEXIPHON at address 0001:0009");
    ++reports;
  }
  EXPECT_EQ(reports, 1);
}

TEST(FailureTransfer, MessagesOfEveryNumber) {
  // The last two entries, 0 and 58, have no message of their own and get the general one.
  const std::pair<ErrorNumber, const char*> cases[] = {
      {24, "Device timeout"},          {25, "Device fault"},           {27, "Out of paper"},
      {52, "Bad file name or number"}, {53, "File not found"},         {54, "Bad file mode"},
      {55, "File already open"},       {57, "Device I/O error"},       {61, "Disk full"},
      {62, "Input past end of file"},  {64, "Bad file name"},          {67, "Too many files"},
      {68, "Device unavailable"},      {70, "Permission denied"},      {71, "Disk not ready"},
      {72, "Disk-media error"},        {75, "Path/File access error"}, {76, "Path not found"},
      {0, "Unprintable error"},        {58, "Unprintable error"},
  };
  for (auto [number, message] : cases) EXPECT_EQ(ErrorMessage(number), message) << number;
}

}  // namespace
}  // namespace lexiphon
