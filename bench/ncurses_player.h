// Plays frames through ncursesw's screen optimiser and counts what it writes
// for each, as the program's figures are compared against.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "session_frames.h"

namespace lexiphon::bench {

// The bytes ncurses writes for each frame on an 80 x 25 terminal of the
// given type, its start-up output left out. Its scrolling optimiser is on
// (idlok), so that it may shift rows as well.
std::vector<std::size_t> NcursesBytes(const std::vector<Frame>& frames, const std::string& term);

}  // namespace lexiphon::bench
