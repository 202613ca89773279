#include "frames/frames.h"

#include <string>

#include "program.h"

namespace lexiphon {
namespace {

constexpr char kVertical = static_cast<char>(179);
constexpr char kTitleBarRight = static_cast<char>(181);
constexpr char kTopRight = static_cast<char>(184);
constexpr char kBottomRight = static_cast<char>(190);
constexpr char kTitleBarLeft = static_cast<char>(198);
constexpr char kHorizontal = static_cast<char>(205);
constexpr char kBottomLeft = static_cast<char>(212);
constexpr char kTopLeft = static_cast<char>(213);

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

void DrawFrame(Program& program, std::int16_t top, std::int16_t left, std::int16_t bottom,
               std::int16_t right) {
  Console& console = program.console;
  const std::string edge(right - left - 1, kHorizontal);
  WriteAt(console, top, left, std::string(1, kTopLeft), false);
  WriteAt(console, top, left + 1, edge, true);
  WriteAt(console, top, right, std::string(1, kTopRight), true);
  WriteAt(console, bottom, left, std::string(1, kBottomLeft), false);
  WriteAt(console, bottom, left + 1, edge, true);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    WriteAt(console, row, left, std::string(1, kVertical), false);
    WriteAt(console, row, right, std::string(1, kVertical), false);
  }
  WriteAt(console, bottom, right, std::string(1, kBottomRight), false);
  if (!program.showTitleBar) return;
  console.MoveCursor(top + 2, left);
  console.WriteText(std::string(1, kTitleBarLeft));
  console.WriteText(edge);
  console.WriteLine(std::string(1, kTitleBarRight));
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
  WriteAt(console, 10, 35, "Version 1.1", true);
  WriteAt(console, 19, 33, kCreditLine, true);
  WriteAt(console, 20, 35, kPlaceLine, true);
  WriteAt(console, 24, 29, kCopyrightLine, false);
  console.Pause(kTitlePause);
  console.SetColours(NormalColours);
  console.ClearScreen();
}

}  // namespace lexiphon
