/*
 * Runs the listing of a number's words to a disk file against a test host and keyboard, then
 * compares the file's bytes and the work screen with what is expected. Most tests go through
 * ListWithName, which prepares the number, draws the screen, queues the keys and only then starts
 * the listing. Keys, planted files and screen recording must therefore be in place before
 * ListToFile runs, as it asks for the name and writes the file in one call.
 */
#include "listings/file_listing.h"

#include <gtest/gtest.h>

#include <string>

#include "frames/frames.h"
#include "support/listings.h"
#include "support/test_program.h"

namespace lexiphon {
namespace {

using testing::ExpectedFileBytes;
using testing::PrepareNumber;
using testing::TestProgram;

// For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
// empty.
std::string Trimmed(const std::string& row) { return row.substr(0, row.find_last_not_of(' ') + 1); }

// The inside of a work-screen row, columns 2 to 78, without trailing blanks.
std::string Inside(const Screen& screen, int row) {
  // Column 2 is index 1, and 77 characters from there end at column 78, short of the frame's edge
  // in column 79.
  return Trimmed(screen.RowText(row).substr(1, 77));
}

// The closing Enter is added here, so an empty typed text accepts the default name. A "\r" inside
// the text ends an earlier entry, and what follows it answers the next question.
void ListWithName(TestProgram& t, std::string_view digits, std::string_view typed) {
  PrepareNumber(t.program, digits);
  DrawWorkScreen(t.program);
  t.keyboard.Type(typed);
  t.keyboard.Type("\r");
  ListToFile(t.program);
}

struct ByteCountCase {
  const char* digits;
  std::size_t bytes;
};

// One number for every count of 0 and 1 digits.
const ByteCountCase kByteCounts[] = {
    {"2345678", 27045}, {"5551234", 9062}, {"5510234", 3068}, {"1012345", 1069},
    {"1010234", 403},   {"1001023", 180},  {"1001012", 106},  {"1001010", 80},
};

// The table runs from 2345678, with no 0 or 1, to 1001010, which has nothing else, so the size is
// checked at each of the eight possible counts.
TEST(FileListing, AppendsExactlyTheListForEveryWordTotal) {
  for (const ByteCountCase& c : kByteCounts) {
    TestProgram t;
    ListWithName(t, c.digits, "");
    std::string name = "/" + t.program.dialedNumber.displayText + ".LST";
    std::string bytes = t.host.Bytes(name);
    EXPECT_EQ(bytes.size(), c.bytes) << c.digits;
    EXPECT_EQ(bytes, ExpectedFileBytes(c.digits)) << c.digits;
    EXPECT_FALSE(t.program.listFile.IsOpen());
  }
}

TEST(FileListing, WorkScreenRowsDuringAndAfter) {
  TestProgram t;
  // Set before the listing starts, or the screen at the first wait for a key would not be kept.
  t.keyboard.recordScreens = true;
  ListWithName(t, "5551234", "");
  const Screen& asked = t.keyboard.screensAtWaits.at(0);
  EXPECT_EQ(Inside(asked, 13), " Select a file name  (<Enter> = 555-1234.LST):");
  EXPECT_EQ(asked.Row(), 13);
  // The 46 characters of the prompt fill columns 2 to 47, so the cursor waits after two blanks.
  EXPECT_EQ(asked.Column(), 50);
  const Screen& screen = t.program.console.screen();
  EXPECT_EQ(Inside(screen, 13), " Disk write completed.");
  EXPECT_EQ(Inside(screen, 14), "");
  EXPECT_EQ(screen.At(13, 79).character, 179) << "the frame's edge stays";
  EXPECT_EQ(screen.Row(), 15);
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_EQ(t.program.failure.activeRecovery, ActiveRecovery::Disk);
}

TEST(FileListing, TypedNameIsShownInCapitalsAndResolved) {
  TestProgram t;
  t.host.AddDirectory("/home/lists");
  t.host.SetCurrentDirectory("/home/lists");
  ListWithName(t, "1001023", "list.txt");
  EXPECT_EQ(t.program.listFileName, "list.txt") << "the name keeps the letters as typed";
  EXPECT_EQ(t.host.Bytes("/home/lists/LIST.TXT"), ExpectedFileBytes("1001023"));
  // The directory keeps its real lower-case letters; only the typed part is put in capitals.
  EXPECT_EQ(t.program.listFile.FullName(), "C:\\home\\lists\\LIST.TXT");
}

TEST(FileListing, WritingMessageIsOnTheTerminalBeforeTheFileOpens) {
  TestProgram t;
  t.keyboard.recordScreens = true;
  ListWithName(t, "1001023", "list.txt");
  // Stops the test here if nothing was recorded, because front() on an empty vector is undefined.
  ASSERT_FALSE(t.keyboard.screensShown.empty());
  EXPECT_EQ(Inside(t.keyboard.screensShown.front(), 13),
            " Writing to LIST.TXT.  One minute, please . . .");
}

TEST(FileListing, WritingMessageShowsTheNameInCapitals) {
  TestProgram t;
  PrepareNumber(t.program, "1001023");
  DrawWorkScreen(t.program);
  t.keyboard.Type("list.txt\r");
  // Without a recovery screen a failed opening ends the program below the
  // message, which therefore stays in view.
  t.host.FailNext(testing::HostCall::OpenDirectory, 5, -1);
  EXPECT_THROW(ListToFile(t.program), ProgramEnd);
  EXPECT_EQ(Inside(t.program.console.screen(), 13),
            " Writing to LIST.TXT.  One minute, please . . .");
}

TEST(FileListing, SecondListingFollowsTheFirstInTheSameFile) {
  TestProgram t;
  ListWithName(t, "1001023", "");
  ListWithName(t, "1001023", "");
  // The second listing starts right after the last byte of the first, with nothing between them
  // and nothing lost.
  EXPECT_EQ(t.host.Bytes("/100-1023.LST"),
            ExpectedFileBytes("1001023") + ExpectedFileBytes("1001023"));
}

// The end mark is the byte 0x1A. With four bytes after it, the listing starts at the mark and
// replaces it; with 1000 bytes after it, the mark counts as ordinary content and the listing goes
// after the last byte.
TEST(FileListing, ExistingFileIsAppendedAtItsEndMark) {
  const std::string old(1000, 'x');
  struct Case {
    const char* name;
    std::string before;
    std::string kept;  // what stays in front of the new listing
  } cases[] = {
      {"no end mark", old, old},
      {"end mark near the end", old + "\x1a" + "tail", old},
      {"end mark too far from the end", "\x1a" + old, "\x1a" + old},
  };
  for (const Case& c : cases) {
    TestProgram t;
    t.host.AddFile("/OLD.LST", c.before);
    ListWithName(t, "1001023", "old.lst");
    std::string bytes = t.host.Bytes("/OLD.LST");
    EXPECT_EQ(bytes.substr(0, c.kept.size()), c.kept) << c.name;
    // 180 is the length of the listing for 1001023, as in kByteCounts; bytes after it are not
    // compared.
    EXPECT_EQ(bytes.substr(c.kept.size(), 180), ExpectedFileBytes("1001023")) << c.name;
  }
}

TEST(FileListing, RejectedEntryIsAskedAgainBelowAndOnlyRowThirteenIsCleared) {
  TestProgram t;
  // The first Enter submits "a,b", which is refused; "demo" then answers the repeated question on
  // row 16. Both rows below the frame are still there after the listing, while row 13 has been
  // reused for messages.
  ListWithName(t, "1001023", "a,b\rdemo");
  const Screen& screen = t.program.console.screen();
  EXPECT_EQ(Inside(screen, 13), " Disk write completed.");
  EXPECT_EQ(Trimmed(screen.RowText(15).substr(0, 78)), "Redo from start");
  EXPECT_EQ(Trimmed(screen.RowText(16).substr(0, 78)), "demo");
  EXPECT_EQ(t.host.Bytes("/DEMO"), ExpectedFileBytes("1001023"));
}

}  // namespace
}  // namespace lexiphon
