// What the terminal shows, as far as the renderer knows it: the cells with
// their colours, the cursor, the pen and the scrolling region.
#pragma once

#include <array>
#include <cstdint>

#include "console/screen.h"
#include "console/tty/sequences.h"

namespace lexiphon {

// A colour of -1, which the program never uses, is the terminal's default
// or not known. The character is the glyph's key, the first byte that looks
// the same (every blank is a space); the four bytes compare as one number.
struct ShownCell {
  std::uint8_t character = ' ';
  std::int8_t foreground = -1;
  std::int8_t background = -1;
  std::uint8_t unused = 0;
};

// A cursor column not known: after a write to the last column (the cursor
// stays or waits to wrap) and after lines are inserted or deleted (some
// terminals then return the cursor to the first column).
constexpr int kColumnUnknown = 0;

struct Picture {
  std::array<ShownCell, kScreenRows * kScreenColumns> cells{};
  Pen pen;
  int cursorRow = 1;
  int cursorColumn = kColumnUnknown;
  // The scrolling region; 0 for none (the whole terminal scrolls).
  int regionTop = 0;
  int regionBottom = 0;
  // A line feed also returns the cursor to column 1 (the driver's ONLCR).
  bool lineFeedReturns = false;

  ShownCell& At(int row, int column) { return cells[(row - 1) * kScreenColumns + (column - 1)]; }
  const ShownCell& At(int row, int column) const {
    return cells[(row - 1) * kScreenColumns + (column - 1)];
  }
};

}  // namespace lexiphon
