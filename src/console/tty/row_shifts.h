// Shifting rows with a scrolling region and IL or DL, where that brings the
// terminal's rows closer to the new ones: which shifts may pay, by estimates
// of what painting each row would then cost, and the bytes of a shift.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/tty/paint_target.h"

namespace lexiphon {

struct RowShift {
  int top, bottom;  // the scrolling region, rows top to bottom
  int lines;        // > 0: the rows move down; < 0: up
  int background;   // what the rows brought in show, where erasing fills them; else -1
};

// Up to `count` shifts whose estimate beats painting without one, best first.
// The rows brought in: with erase, blank in a pen's background, else unknown.
std::vector<RowShift> PromisingShifts(const PaintTarget& target, const Picture& picture, bool erase,
                                      std::size_t count);

// Appends the shift's bytes (pen, region, cursor to its top, IL or DL) and
// brings the picture along. The lines brought in show the shift's background
// or, with defaultColours, the terminal's own colours even past the screen.
void SendShift(const RowShift& shift, Picture& picture, bool defaultColours, std::string& out);

}  // namespace lexiphon
