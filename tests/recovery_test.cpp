/*
 * Drives the disk and printer recovery screens with typed keys and a simulated host that fails on
 * request, then checks the texts shown, the beeps, and the bytes that reached the file or printer.
 * A test builds a Session, sets up the fault and types its keys ahead, and only then runs the
 * listing, which takes the keys in order as it waits. Some tests call the disk screen directly
 * with a pending error number; the others reach a recovery screen through ListToFile or
 * ListToPrinter. Esc on a recovery screen surfaces as ClosingRequested, while a blank returns to
 * the interrupted work. Screens are examined as they stood at a given wait, because later drawing
 * changes the live one.
 */
#include "listings/recovery.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "frames/frames.h"
#include "listings/file_listing.h"
#include "listings/printer_listing.h"
#include "support/listings.h"
#include "support/test_program.h"

namespace lexiphon {
namespace {

using testing::ExpectedFileBytes;
using testing::ExpectedPrinterBytes;
using testing::HostCall;
using testing::PrepareNumber;
using testing::TestProgram;

// For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the result
// is the empty string. A blank row can therefore be compared with "".
std::string Trimmed(std::string text) { return text.substr(0, text.find_last_not_of(' ') + 1); }
// A row of the work screen from column 2 to 78.
std::string Inside(const Screen& screen, int row) {
  // Index 1 is column 2, and 77 characters reach column 78, which leaves out the frame characters
  // in columns 1 and 79.
  return Trimmed(screen.RowText(row).substr(1, 77));
}

// A program in a session for 100-1023, on its work screen, with the
// recovery screens in place and every screen recorded at each wait.
struct Session {
  explicit Session(std::string_view digits = "1001023") {
    // Recording has to be on before the first wait; otherwise the indexes given to ScreenAtWait
    // would not match the keys typed.
    t.keyboard.recordScreens = true;
    InstallRecoveryScreens(t.program);
    PrepareNumber(t.program, digits);
    DrawWorkScreen(t.program);
  }
  // Waits count from 0, one for each key taken, so index 2 is the screen that the third key
  // answered. An index past the last wait throws from at() and fails the test.
  const Screen& ScreenAtWait(std::size_t index) { return t.keyboard.screensAtWaits.at(index); }
  TestProgram t;
};

// What the screen shows for one error number. The texts stand without the two blanks of indent
// that the screen puts before them, and an empty text means that the row must be blank.
struct DiskCauseCase {
  ErrorNumber number;
  const char* row12;
  const char* row13;
  const char* row16;
  const char* row17;
};

constexpr const char* kTryAgain = "Then press <Spacebar> to try again or <Esc> to end the program.";
constexpr const char* kReenter =
    "Press <Spacebar> to re-enter the file name or <Esc> to end the program.";
constexpr const char* kEscOnly = "Press <Esc> to end the program.";
constexpr const char* kStartAgain = "Please end the program and start again.";
constexpr const char* kIllegal =
    "You entered an illegal filename or a subdirectory that does not exist.";
constexpr const char* kReadOnly =
    "Or perhaps you named an existing file that is marked as 'read only.'";
constexpr const char* kFull = "The disk is full or defective.  Try replacing it with another.";

const DiskCauseCase kDiskCauses[] = {
    {70, "The disk has a write-protect tab.", "",
     "See if you can remove the tab or replace the disk.", kTryAgain},
    {71, "The disk drive door seems to be open.", "", "Please close the door.", kTryAgain},
    {61, kFull, kStartAgain, "", kEscOnly},
    {72, kFull, kStartAgain, "", kEscOnly},
    {68, "The computer does not recognize the disk drive you specified.", "", "", kReenter},
    {64, kIllegal, kReadOnly, "", kReenter},
    {75, kIllegal, kReadOnly, "", kReenter},
    {76, kIllegal, kReadOnly, "", kReenter},
    {57, "We are unable to identify the specific problem.", kStartAgain, "", kEscOnly},
    {52, "We are unable to identify the specific problem.", kStartAgain, "", kEscOnly},
};

TEST(DiskRecoveryScreen, CauseTextsByErrorNumber) {
  for (const DiskCauseCase& c : kDiskCauses) {
    Session s;
    s.t.program.failure.pendingErrorNumber = c.number;
    s.t.program.failure.inRecovery = true;
    // The x must neither end the wait nor beep again: two waits but one beep. Esc then ends the
    // screen.
    s.t.keyboard.Type("x\x1b");
    EXPECT_THROW(DiskRecoveryScreen(s.t.program), ClosingRequested) << c.number;
    EXPECT_EQ(s.t.keyboard.beeps, 1);
    EXPECT_EQ(s.t.keyboard.waits, 2) << "other keys are swallowed";
    const Screen& screen = s.ScreenAtWait(0);
    EXPECT_EQ(Inside(screen, 10), "  Unable to write to disk. . . .") << c.number;
    EXPECT_EQ(Inside(screen, 11), "");
    EXPECT_EQ(Inside(screen, 12), "  " + std::string(c.row12)) << c.number;
    // An empty text is expected as "" and not as two blanks, since Inside trims the indent away
    // too.
    EXPECT_EQ(Inside(screen, 13), *c.row13 ? "  " + std::string(c.row13) : "") << c.number;
    EXPECT_EQ(Inside(screen, 14), "");
    EXPECT_EQ(Inside(screen, 15), "");
    EXPECT_EQ(Inside(screen, 16), *c.row16 ? "  " + std::string(c.row16) : "") << c.number;
    EXPECT_EQ(Inside(screen, 17), "  " + std::string(c.row17)) << c.number;
  }
}

TEST(DiskRecoveryScreen, ErrorHeadingReplacesTheTitleAndKeepsTheTitleBar) {
  Session s;
  s.t.program.failure.pendingErrorNumber = 71;
  s.t.keyboard.Type("\x1b");
  EXPECT_THROW(DiskRecoveryScreen(s.t.program), ClosingRequested);
  const Screen& screen = s.ScreenAtWait(0);
  // Offset 29 is column 30, where the title starts. The title is 22 characters long and ends in
  // column 51, so the 25 columns compared also show that none of its letters is left beside the
  // heading.
  EXPECT_EQ(screen.RowText(6).substr(29, 25), "   E  R  R  O  R :       ");
  for (int column = 30; column <= 54; ++column) {
    // The reversed part is 16 columns wide: the heading with one blank before it. The columns on
    // both sides must be back in normal colours.
    bool heading = column >= 32 && column <= 47;
    EXPECT_EQ(screen.At(6, column).colours, heading ? ReverseColours : NormalColours) << column;
  }
  EXPECT_EQ(screen.At(7, 1).character, 198);
  EXPECT_EQ(screen.At(7, 79).character, 181);
  // Reversed colours left in force after the heading would carry over to whatever is written next.
  EXPECT_EQ(screen.CurrentColours(), NormalColours);
}

TEST(DiskRecoveryScreen, MissingDirectoryAsksForANewNameAndEnterTakesTheDefault) {
  Session s;
  // The name and its Enter are 12 keys, waits 0 to 11; the blank answers the recovery screen at
  // wait 12; the last Enter, at wait 13, accepts the default name.
  s.t.keyboard.Type("nodir\\x.lst\r \r");
  ListToFile(s.t.program);
  EXPECT_EQ(s.t.program.listFileName, "100-1023.LST");
  EXPECT_EQ(s.t.host.Bytes("/100-1023.LST"), ExpectedFileBytes("1001023"));
  EXPECT_EQ(s.t.keyboard.beeps, 1);
  const Screen& asking = s.ScreenAtWait(13);  // the first key of the new name
  EXPECT_EQ(Inside(asking, 6), std::string(28, ' ') + "L  E  X  I  P  H  O  N");
  EXPECT_EQ(Inside(asking, 10), " The phone number selected is 100-1023.");
  EXPECT_EQ(Inside(asking, 13), " Select a file name  (<Enter> = 100-1023.LST):");
  const Screen& screen = s.t.program.console.screen();
  EXPECT_EQ(Inside(screen, 10), " The phone number selected is 100-1023.");
  EXPECT_EQ(Inside(screen, 13), " Disk write completed.");
  EXPECT_EQ(screen.Row(), 15);
}

TEST(DiskRecoveryScreen, FullDiskDuringAWriteComesBackAsLostUntilEsc) {
  Session s("2345678");
  s.t.host.SetCapacity(700);
  // Enter accepts the default name, and both blanks are taken as retries although the full-disk
  // text offers only Esc. Each retry fails again, hence three beeps, and from the second showing
  // on the cause is the unidentified one.
  s.t.keyboard.Type("\r  \x1b");
  EXPECT_THROW(ListToFile(s.t.program), ClosingRequested);
  EXPECT_EQ(s.t.keyboard.beeps, 3);
  EXPECT_EQ(Inside(s.ScreenAtWait(1), 12), "  " + std::string(kFull));
  EXPECT_EQ(Inside(s.ScreenAtWait(2), 12), "  We are unable to identify the specific problem.");
  EXPECT_EQ(Inside(s.ScreenAtWait(3), 12), "  We are unable to identify the specific problem.");
  std::string bytes = s.t.host.Bytes("/234-5678.LST");
  EXPECT_EQ(bytes, ExpectedFileBytes("2345678").substr(0, bytes.size())) << "what was stored stays";
}

TEST(DiskRecoveryScreen, FullDiskDuringTheClosingNeverReportsCompletion) {
  Session s;
  s.t.host.SetCapacity(100);
  s.t.keyboard.Type("\r \x1b");
  EXPECT_THROW(ListToFile(s.t.program), ClosingRequested);
  EXPECT_EQ(s.t.keyboard.beeps, 2);
  // Wait 0 is the file name prompt, so the first recovery screen is the one at wait 1.
  EXPECT_EQ(Inside(s.ScreenAtWait(1), 12), "  " + std::string(kFull));
  EXPECT_EQ(Inside(s.ScreenAtWait(2), 12), "  We are unable to identify the specific problem.");
  EXPECT_NE(Inside(s.t.program.console.screen(), 13), " Disk write completed.");
}

TEST(DiskRecoveryScreen, RetriedWriteLeavesTheFileAsIfNothingHadFailed) {
  const std::pair<HostCall, int> faults[] = {
      {HostCall::WriteAt, EIO},
      {HostCall::WriteAt, EROFS},
      {HostCall::Sync, EIO},
      {HostCall::Close, EIO},
  };
  for (auto [call, error] : faults) {
    Session s("2345678");
    // Only one call fails, so a single blank is enough for the retry to succeed. The beep count
    // below also proves that the fault was really met.
    s.t.host.FailNext(call, error);
    s.t.keyboard.Type("\r ");
    ListToFile(s.t.program);
    EXPECT_EQ(s.t.keyboard.beeps, 1) << testing::CallName(call);
    EXPECT_EQ(s.t.host.Bytes("/234-5678.LST"), ExpectedFileBytes("2345678"))
        << testing::CallName(call);
    EXPECT_EQ(Inside(s.t.program.console.screen(), 13), " Disk write completed.");
  }
}

TEST(DiskRecoveryScreen, NewNameAfterAFailedWriteDoesNotMoveTheListing) {
  // A write refused without a report from the device points to the file
  // name; the name given then is kept, but the retried write goes on in the
  // file already open.
  Session s("2345678");
  s.t.host.FailNext(HostCall::WriteAt, EACCES);
  // Enter takes the default name, the blank answers the recovery screen, and the rest is the new
  // name it asks for.
  s.t.keyboard.Type("\r other.lst\r");
  ListToFile(s.t.program);
  EXPECT_EQ(s.t.program.listFileName, "other.lst");
  EXPECT_FALSE(s.t.host.Exists("/OTHER.LST"));
  EXPECT_EQ(s.t.host.Bytes("/234-5678.LST"), ExpectedFileBytes("2345678"));
}

TEST(DiskRecoveryScreen, EscKeepsEveryByteProducedBeforeTheFailure) {
  Session s("2345678");
  s.t.host.FailNext(HostCall::WriteAt, EIO);
  s.t.keyboard.Type("\r\x1b");
  EXPECT_THROW(ListToFile(s.t.program), ClosingRequested);
  // Closing the channels writes out what is still buffered. The injected fault has been used up by
  // then, so this write succeeds.
  EXPECT_THROW(CloseAllChannels(s.t.program.Layer()), ProgramEnd);
  std::string bytes = s.t.host.Bytes("/234-5678.LST");
  // The buffer holds 512 bytes. The operation that overran it is dropped whole, so the file may
  // end up to 12 bytes short of that.
  EXPECT_GE(bytes.size(), 500u) << "the full block buffer goes to the disk at the end";
  EXPECT_LE(bytes.size(), 512u) << "the failed operation's bytes are not kept";
  EXPECT_EQ(bytes, ExpectedFileBytes("2345678").substr(0, bytes.size()));
}

TEST(PrinterRecoveryScreen, TextsAndEverySpaceWithoutAPrinterComesBack) {
  Session s;
  s.t.host.Remove("/dev/lp0");
  // The two blanks each bring the screen back with a beep, q is ignored without one, and Esc ends
  // it: three beeps over four waits.
  s.t.keyboard.Type("  q\x1b");
  EXPECT_THROW(ListToPrinter(s.t.program), ClosingRequested);
  EXPECT_EQ(s.t.keyboard.beeps, 3);
  const Screen& screen = s.ScreenAtWait(2);
  EXPECT_EQ(screen.RowText(6).substr(31, 16), " E  R  R  O  R :");
  EXPECT_EQ(Inside(screen, 10), "  Unable to use the printer. . . .");
  EXPECT_EQ(Inside(screen, 12), "  The printer is probably off, off-line, or out of paper.");
  EXPECT_EQ(Inside(screen, 13), "");
  EXPECT_EQ(Inside(screen, 16), "  See if you can correct the problem.");
  EXPECT_EQ(Inside(screen, 17), "  " + std::string(kTryAgain));
}

// The printout after a failure in the middle and a retry: the bytes that
// the failed operation had sent are printed twice, nothing else.
TEST(PrinterRecoveryScreen, RetryCompletesThePrintoutRepeatingOnlyTheFailedOperation) {
  const std::string expected = ExpectedPrinterBytes("1001023");
  // The first write and three later ones, so that the fault falls at different places in the
  // printout.
  for (std::size_t failingWrite : {1u, 50u, 100u, 150u}) {
    Session s;
    // Find the index of that write among all host calls of a clean run.
    {
      Session clean;
      ListToPrinter(clean.t.program);
      std::size_t writes = 0;
      for (std::size_t i = 0; i < clean.t.host.Calls().size(); ++i) {
        // The count goes up only for Write calls, because && skips the increment for others. Both
        // sessions are built alike and make the same calls up to the fault, so index i of the
        // clean run names the same write in s. Were there too few writes, no fault would be set
        // and the beep check would fail.
        if (clean.t.host.Calls()[i].call == HostCall::Write && ++writes == failingWrite) {
          s.t.host.FailCall(i, ENOSPC);
          break;
        }
      }
    }
    s.t.keyboard.Type(" ");
    ListToPrinter(s.t.program);
    EXPECT_EQ(s.t.keyboard.beeps, 1) << failingWrite;
    std::string printed = s.t.host.Bytes("/dev/lp0");
    // Must hold before the subtraction, which is unsigned and would wrap to a huge count if bytes
    // were missing.
    ASSERT_GE(printed.size(), expected.size());
    std::size_t repeated = printed.size() - expected.size();
    EXPECT_LT(repeated, 12u) << "no operation sends more than one word";
    bool found = false;
    // Looks for a place where a run of the expected bytes stands twice in a row. With ABCDE
    // expected and ABCBCDE printed, repeated is 2, and start 1 matches: ABC followed by BCDE. With
    // nothing repeated, start 0 compares the whole texts.
    for (std::size_t start = 0; start + repeated <= expected.size() && !found; ++start) {
      found = printed == expected.substr(0, start + repeated) + expected.substr(start);
    }
    EXPECT_TRUE(found) << failingWrite << ": " << printed;
    const Screen& screen = s.t.program.console.screen();
    EXPECT_EQ(Inside(screen, 10), " The phone number selected is 100-1023.");
    EXPECT_EQ(Inside(screen, 13), " Printing completed.");
  }
}

}  // namespace
}  // namespace lexiphon
