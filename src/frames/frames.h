// The framed screens: the box with double horizontal and single vertical
// edges, the work screen and the title screen.
#pragma once

#include <cstdint>

namespace lexiphon {

struct Program;

inline constexpr char kTitleText[] = "L  E  X  I  P  H  O  N";

void DrawFrame(Program& program, std::int16_t top, std::int16_t left, std::int16_t bottom,
               std::int16_t right);
// Clears the screen and frames rows 5 to 19, columns 1 to 79.
void DrawWorkScreen(Program& program);
// Shown once at start, for five seconds; leaves a cleared screen in the
// normal colours.
void ShowTitleScreen(Program& program);

}  // namespace lexiphon
