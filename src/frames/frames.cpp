#include "frames/frames.h"

#include <string>
#include <string_view>

#include "program.h"
#include "version.h"

namespace lexiphon {
namespace {

// The box characters of code page 437: the corners, the verticals and the
// ends of the title bar are each written as a text of their own, the double
// line as a run of one character.
constexpr std::string_view kVertical = "\xB3";       // 179
constexpr std::string_view kTitleBarRight = "\xB5";  // 181
constexpr std::string_view kTopRight = "\xB8";       // 184
constexpr std::string_view kBottomRight = "\xBE";    // 190
constexpr std::string_view kTitleBarLeft = "\xC6";   // 198
constexpr std::string_view kBottomLeft = "\xD4";     // 212
constexpr std::string_view kTopLeft = "\xD5";        // 213
constexpr char kHorizontal = static_cast<char>(205);

constexpr std::string_view kCreditLine = "The LEXIPHON project";
constexpr std::string_view kPlaceLine = "Free software for Linux";
// Row 24 below the title frame: 26 characters, columns 29 to 54.
constexpr std::string_view kCopyrightLine = "(c) 2026 the LEXIPHON team";
static_assert(kCopyrightLine.size() == 26);

constexpr float kTitlePause = 5.0F;

void WriteAt(Console& console, int row, int column, std::string_view text, bool endLine) {
  console.MoveCursor(row, column);
  if (endLine) {
    console.WriteLine(text);
  } else {
    console.WriteText(text);
  }
}

}  // namespace

void DrawFrame(Program& program, int top, int left, int bottom, int right) {
  Console& console = program.console;
  const std::string edge(right - left - 1, kHorizontal);
  WriteAt(console, top, left, kTopLeft, false);
  WriteAt(console, top, left + 1, edge, true);
  WriteAt(console, top, right, kTopRight, true);
  WriteAt(console, bottom, left, kBottomLeft, false);
  WriteAt(console, bottom, left + 1, edge, true);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    WriteAt(console, row, left, kVertical, false);
    WriteAt(console, row, right, kVertical, false);
  }
  WriteAt(console, bottom, right, kBottomRight, false);
  if (!program.showTitleBar) return;
  console.MoveCursor(top + 2, left);
  console.WriteText(kTitleBarLeft);
  console.WriteText(edge);
  console.WriteLine(kTitleBarRight);
  // The title stands at column 30 whatever the frame's left edge.
  WriteAt(console, top + 1, 30, kTitleText, true);
}

void DrawWorkScreen(Program& program) {
  program.console.ClearScreen();
  DrawFrame(program, 5, 1, 19, 79);
}

void ShowTitleScreen(Program& program) {
  Console& console = program.console;
  console.SetColours(ReverseColours);
  console.ClearScreen();
  DrawFrame(program, 2, 2, 23, 79);
  WriteAt(console, 10, 35, "Version " + std::string(kVersion), true);
  WriteAt(console, 19, 33, kCreditLine, true);
  WriteAt(console, 20, 35, kPlaceLine, true);
  WriteAt(console, 24, 29, kCopyrightLine, false);
  console.Pause(kTitlePause);
  console.SetColours(NormalColours);
  console.ClearScreen();
}

}  // namespace lexiphon
