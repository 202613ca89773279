/*
 * Compares the rows and colours of the drawn screens with rows built by hand. FrameRow and
 * WithTitle give the expected text, and the tests read the console's Screen after each drawing
 * call. The title screen is gone again when ShowTitleScreen returns, so its cells are checked on
 * the copy RecordingDevice takes during the pause.
 */
#include "frames/frames.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_program.h"
#include "version.h"

namespace lexiphon {
namespace {

using testing::TestProgram;

std::string Repeat(int count, char c) { return std::string(count, c); }
constexpr char kV = static_cast<char>(179);
constexpr char kH = static_cast<char>(205);

// A row as the frame draws it: a left and a right edge character around a
// filling, with blanks elsewhere.
std::string FrameRow(int left, int right, char leftEdge, char fill, char rightEdge) {
  // Columns count from 1 and string offsets from 0, so column 79 is written at row[78].
  std::string row(80, ' ');
  row[left - 1] = leftEdge;
  for (int column = left + 1; column < right; ++column) row[column - 1] = fill;
  row[right - 1] = rightEdge;
  return row;
}

std::string WithTitle(std::string row) {
  // Offsets 29 to 50 are columns 30 to 51. A title of another length than 22 would change the
  // row's length and fail the comparison.
  row.replace(29, 22, kTitleText);
  return row;
}

TEST(Frames, WorkScreenRowByRow) {
  TestProgram t;
  DrawWorkScreen(t.program);
  const Screen& screen = t.program.console.screen();
  EXPECT_EQ(screen.RowText(5), FrameRow(1, 79, '\xd5', kH, '\xb8'));
  EXPECT_EQ(screen.RowText(6), WithTitle(FrameRow(1, 79, kV, ' ', kV)));
  EXPECT_EQ(screen.RowText(7), FrameRow(1, 79, '\xc6', kH, '\xb5'));
  for (int row = 8; row <= 18; ++row) EXPECT_EQ(screen.RowText(row), FrameRow(1, 79, kV, ' ', kV));
  EXPECT_EQ(screen.RowText(19), FrameRow(1, 79, '\xd4', kH, '\xbe'));
  // The rows above and below the frame must stay blank, the last screen row included.
  for (int row : {1, 2, 3, 4, 20, 21, 22, 23, 24, 25}) {
    EXPECT_EQ(screen.RowText(row), Repeat(80, ' ')) << row;
  }
  EXPECT_EQ(screen.Row(), 7);
  EXPECT_EQ(screen.Column(), 1);
}

TEST(Frames, WithoutTitleBarTheRowsUnderTheTopArePlain) {
  TestProgram t;
  t.program.showTitleBar = false;
  t.program.console.ClearScreen();
  // The numbers are top row, left column, bottom row and right column. Row 3 is the one that
  // differs: with the title bar it would be a dividing line.
  DrawFrame(t.program, 1, 1, 4, 72);
  const Screen& screen = t.program.console.screen();
  EXPECT_EQ(screen.RowText(1), FrameRow(1, 72, '\xd5', kH, '\xb8'));
  EXPECT_EQ(screen.RowText(2), FrameRow(1, 72, kV, ' ', kV));
  EXPECT_EQ(screen.RowText(3), FrameRow(1, 72, kV, ' ', kV));
  EXPECT_EQ(screen.RowText(4), FrameRow(1, 72, '\xd4', kH, '\xbe'));
}

TEST(Frames, FrameLeavesTheInsideAsItWas) {
  TestProgram t;
  Console& console = t.program.console;
  console.MoveCursor(12, 10);
  console.WriteText("inside");
  DrawFrame(t.program, 5, 1, 19, 79);
  // Column 10 is offset 9; row 12 lies between the frame's edges at rows 5 and 19.
  EXPECT_EQ(console.screen().RowText(12).substr(9, 6), "inside");
}

TEST(Frames, TitleScreenIsLightGreyEverywhereAndLastsFiveSeconds) {
  TestProgram t;
  t.keyboard.Type("555");
  ShowTitleScreen(t.program);
  EXPECT_NEAR(t.keyboard.slept, 5.0, 0.01);
  EXPECT_EQ(t.keyboard.keys.size(), 3u) << "keys typed meanwhile stay buffered";
  const Screen& after = t.program.console.screen();
  EXPECT_EQ(after.CurrentColours(), NormalColours);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(after.RowText(row), Repeat(80, ' '));
  EXPECT_EQ(after.At(25, 80).colours, NormalColours);
}

// The title screen as it stands during its pause: the device records the
// screen it is asked to show while sleeping.
class RecordingDevice final : public ConsoleDevice {
 public:
  Key WaitKey(const Screen&, CursorShape) override { return Key::Named(KeyName::EndOfInput); }
  void SleepUntil(const Screen& screen, double deadline) override {
    // A copy is needed because the caller goes on to change its screen. A later sleep would
    // replace it.
    shown = screen;
    // Moving the clock to the deadline lets the pause pass without real waiting.
    clock = deadline;
  }
  void Show(const Screen&) override {}
  void Beep() override {}
  double ClockSeconds() override { return clock; }
  void DiscardPendingKeys() override {}
  bool IsInteractive() const override { return false; }
  Screen shown;
  double clock = 0;
};

TEST(Frames, TitleScreenCells) {
  auto device = std::make_unique<RecordingDevice>();
  // Taken before the move below, which leaves the pointer empty; the recorder stays reachable
  // through this reference while the program holds the device.
  RecordingDevice& recorder = *device;
  Program program(std::move(device), std::make_unique<testing::FakeHost>(), "");
  ShowTitleScreen(program);
  const Screen& screen = recorder.shown;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // ASSERT stops at the first wrong cell instead of reporting up to 2000.
      ASSERT_EQ(screen.At(row, column).colours, ReverseColours) << row << "," << column;
    }
  }
  EXPECT_EQ(screen.RowText(2), FrameRow(2, 79, '\xd5', kH, '\xb8'));
  EXPECT_EQ(screen.RowText(3), WithTitle(FrameRow(2, 79, kV, ' ', kV)));
  EXPECT_EQ(screen.RowText(4), FrameRow(2, 79, '\xc6', kH, '\xb5'));
  EXPECT_EQ(screen.RowText(23), FrameRow(2, 79, '\xd4', kH, '\xbe'));
  const std::string version = "Version " + std::string(kVersion);
  // The added blank proves that nothing follows the version directly.
  EXPECT_EQ(screen.RowText(10).substr(34, version.size() + 1), version + ' ');
  EXPECT_NE(screen.RowText(19).substr(32, 46), Repeat(46, ' ')) << "credit line";
  EXPECT_NE(screen.RowText(20).substr(34, 44), Repeat(44, ' ')) << "place line";
  EXPECT_EQ(screen.RowText(19)[78], kV) << "credit line ends before the edge";
  EXPECT_EQ(screen.RowText(20)[78], kV) << "place line ends before the edge";
  const std::string row24 = screen.RowText(24);
  // The text fills columns 29 to 54: 28 blanks, 26 cells, 26 blanks.
  EXPECT_EQ(row24.substr(0, 28), Repeat(28, ' '));
  EXPECT_NE(row24[28], ' ');
  EXPECT_NE(row24[53], ' ');
  EXPECT_EQ(row24.substr(54), Repeat(26, ' '));
  EXPECT_EQ(screen.RowText(25), Repeat(80, ' '));
}

}  // namespace
}  // namespace lexiphon
