/*
 * Runs the printer listing inside a whole test program on a fake host and checks both the bytes
 * that reach the device and the rows left on the work screen. Print prepares the number, draws the
 * work screen and then lists, in that order, because the listing writes its message onto rows
 * already drawn. Each test makes its own TestProgram and changes its devices or keyboard before
 * calling Print, as the listing is over, or has thrown, when Print returns.
 */
#include "listings/printer_listing.h"

#include <gtest/gtest.h>

#include <string>

#include "frames/frames.h"
#include "support/listings.h"
#include "support/test_program.h"

namespace lexiphon {
namespace {

using testing::ExpectedPrinterBytes;
using testing::FakeNode;
using testing::PrepareNumber;
using testing::TestProgram;

// Takes columns 1 to 77 and cuts the trailing blanks. On a blank row find_last_not_of gives npos,
// which plus 1 wraps to 0, so the result is empty.
std::string Inside(const Screen& screen, int row) {
  std::string text = screen.RowText(row).substr(1, 77);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void Print(TestProgram& t, std::string_view digits) {
  PrepareNumber(t.program, digits);
  DrawWorkScreen(t.program);
  ListToPrinter(t.program);
}

TEST(PrinterListing, PrintoutEndsWithAFormFeedOnTheLastLineOfWords) {
  // For 1001010 the size is 58 characters of header, two line ends (4), one word padded to 12,
  // then form feed and line end (3): 77 bytes.
  const std::pair<const char*, std::size_t> cases[] = {
      {"1001023", 177},
      {"1001010", 77},
      {"2345678", 27042},
      {"5551234", 9059},
  };
  for (auto [digits, size] : cases) {
    TestProgram t;
    Print(t, digits);
    std::string bytes = t.host.Bytes("/dev/lp0");
    EXPECT_EQ(bytes.size(), size) << digits;
    EXPECT_EQ(bytes, ExpectedPrinterBytes(digits)) << digits;
  }
}

TEST(PrinterListing, SingleWordPrintout) {
  TestProgram t;
  Print(t, "1001010");
  EXPECT_EQ(t.host.Bytes("/dev/lp0"),
            "Here is the 1 word representing telephone number 100-1010:\r\n\r\n"
            "1001010     \f\r\n");
}

TEST(PrinterListing, TwoPrintoutsEachEndedByItsFormFeed) {
  TestProgram t;
  Print(t, "1001023");
  Print(t, "1001023");
  EXPECT_EQ(t.host.Bytes("/dev/lp0"),
            ExpectedPrinterBytes("1001023") + ExpectedPrinterBytes("1001023"));
}

TEST(PrinterListing, WorkScreenRowsAfterPrinting) {
  TestProgram t;
  Print(t, "5551234");
  const Screen& screen = t.program.console.screen();
  EXPECT_EQ(Inside(screen, 13), " Printing completed.");
  EXPECT_EQ(Inside(screen, 14), "");
  EXPECT_EQ(screen.Row(), 15);
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(t.program.failure.activeRecovery, ActiveRecovery::Printer);
}

TEST(PrinterListing, MessageIsOnTheTerminalWhilePrinting) {
  TestProgram t;
  // Recording has to be on before Print, since row 13 holds a different message once the printout
  // is over.
  t.keyboard.recordScreens = true;
  Print(t, "1001023");
  ASSERT_FALSE(t.keyboard.screensShown.empty());
  EXPECT_EQ(Inside(t.keyboard.screensShown.front(), 13),
            " Sending output to the printer.  One minute, please . . .");
}

TEST(PrinterListing, APrintoutOnTheProgramsOwnTerminalMakesTheNextFrameAFullPaint) {
  TestProgram t("/dev/tty");
  FakeNode& tty = t.host.AddDevice("/dev/tty", 5, 0);
  tty.terminal = true;
  tty.programTerminal = true;
  Print(t, "1001023");
  EXPECT_EQ(tty.bytes, ExpectedPrinterBytes("1001023"));
  // The count equals the bytes sent, one for each byte that went onto the program's own terminal.
  EXPECT_EQ(t.keyboard.screenWrittenOver, static_cast<int>(tty.bytes.size()));
}

TEST(PrinterListing, MessageWhileSending) {
  TestProgram t;
  t.host.Remove("/dev/lp0");
  // Without a printer and without a recovery screen the program ends below
  // the message.
  EXPECT_THROW(Print(t, "5551234"), ProgramEnd);
  EXPECT_EQ(Inside(t.program.console.screen(), 13),
            " Sending output to the printer.  One minute, please . . .");
}

}  // namespace
}  // namespace lexiphon
