// Plays frames through ncursesw's screen optimiser, as the program's figures
// are compared against: the bytes it writes for each, and its processor time.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "support/session_frames.h"

struct screen;

namespace lexiphon::bench {

using testing::Frame;

// One ncurses screen on an 80 x 25 terminal of the given type, writing to a
// file. Its scrolling optimiser is on (idlok), so that it may shift rows as
// well.
class NcursesPlayer {
 public:
  NcursesPlayer(const std::string& term, std::FILE* out);
  ~NcursesPlayer();
  NcursesPlayer(const NcursesPlayer&) = delete;
  NcursesPlayer& operator=(const NcursesPlayer&) = delete;

  // The frame's cells into ncurses' window, which costs ncurses nothing of
  // its optimising; then Update finds and writes the bytes.
  void Load(const Frame& frame);
  void Update();
  // The next update assumes nothing of what the terminal shows.
  void Invalidate();

 private:
  std::string locale_;
  std::FILE* in_;
  struct screen* screen_;
};

// The bytes ncurses writes for each frame, its start-up output left out.
std::vector<std::size_t> NcursesBytes(const std::vector<Frame>& frames, const std::string& term);

}  // namespace lexiphon::bench
