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
};

// Up to `count` shifts whose estimate beats painting without one, best first.
// The rows brought in are painted anew, where erasing allows it over a row
// blanked first.
std::vector<RowShift> PromisingShifts(const PaintTarget& target, const Picture& picture,
                                      Erasing erasing, std::size_t count);

// Appends the shift's bytes (region, cursor to its top, IL or DL) and brings
// the picture along. The lines brought in show nothing known: terminals fill
// them with the current background or with their own. With defaultColours
// the pen is reset first, so that they show the default colours everywhere,
// even past the screen's right edge.
void SendShift(const RowShift& shift, Picture& picture, bool defaultColours, std::string& out);

}  // namespace lexiphon
