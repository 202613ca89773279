// The framed screens: the box with double horizontal and single vertical
// edges, the work screen and the title screen.
#pragma once

namespace lexiphon {

struct Program;

inline constexpr char kTitleText[] = "L  E  X  I  P  H  O  N";

// Draws the box with its corners at rows top and bottom, columns left and
// right; the title bar too while showTitleBar is on. The inside stays as it is.
void DrawFrame(Program& program, int top, int left, int bottom, int right);
// Clears the screen and frames rows 5 to 19, columns 1 to 79.
void DrawWorkScreen(Program& program);
// Shown once at start, for five seconds; leaves a cleared screen in the
// normal colours.
void ShowTitleScreen(Program& program);

}  // namespace lexiphon
