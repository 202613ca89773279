// The terminal sequences the renderer sends, and the bytes of each: the
// renderer weighs its choices by exactly the bytes it will send.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lexiphon {

// A colour pair as the terminal holds it; -1 is the terminal's own default,
// which only a reset leaves.
struct Pen {
  std::int8_t foreground = -1;
  std::int8_t background = -1;
  friend bool operator==(Pen, Pen) = default;
};

namespace sequences {

// CSI n <final>, leaving out n where it is the default of 1.
inline void AppendCsi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) out += std::to_string(n);
  out.push_back(final);
}

// CUP, leaving out a row or column of 1.
inline void AppendCursorPosition(std::string& out, int row, int column) {
  out += "\x1b[";
  if (row != 1) out += std::to_string(row);
  if (column != 1) {
    out.push_back(';');
    out += std::to_string(column);
  }
  out.push_back('H');
}

// The finals of the sequences that take one count.
constexpr char kRowPosition = 'd';                    // VPA: the column stays
constexpr char kColumnPosition = 'G';                 // CHA: the row stays
constexpr char kForward = 'C';                        // CUF
constexpr char kBackward = 'D';                       // CUB
constexpr char kEraseCharacters = 'X';                // ECH: the cursor stays
constexpr char kInsertLines = 'L';                    // IL at the cursor's row
constexpr char kDeleteLines = 'M';                    // DL at the cursor's row
constexpr std::string_view kEraseLine = "\x1b[K";     // EL: the rest of the row
constexpr std::string_view kEraseDisplay = "\x1b[J";  // ED: the rest of the screen

// DECSTBM for rows top to bottom (the top left out when it is 1); the
// terminal then homes the cursor.
inline void AppendScrollRegion(std::string& out, int top, int bottom) {
  out += "\x1b[";
  if (top != 1) out += std::to_string(top);
  out.push_back(';');
  out += std::to_string(bottom);
  out.push_back('r');
}

// SGR from one pen to another: only the parts that change, and nothing when
// none does; with reset, for a terminal whose state is not known, everything
// reset and both parts set. Colours are always explicit.
inline void AppendPenChange(std::string& out, Pen from, Pen to, bool reset = false) {
  bool foreground = reset || from.foreground != to.foreground;
  bool background = reset || from.background != to.background;
  if (!foreground && !background) return;
  out += reset ? "\x1b[0;" : "\x1b[";
  // 30 to 37 for the eight colours, 90 to 97 for their bright forms.
  if (foreground) out += std::to_string((to.foreground < 8 ? 30 : 90) + to.foreground % 8);
  if (foreground && background) out.push_back(';');
  if (background) out += std::to_string(40 + to.background % 8);
  out.push_back('m');
}

constexpr std::size_t PenChangeCost(Pen from, Pen to) {
  int parts = (from.foreground != to.foreground) + (from.background != to.background);
  return parts == 0 ? 0 : parts == 1 ? 5 : 8;
}

constexpr std::size_t Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

constexpr std::size_t CsiCost(int n) { return n == 1 ? 3 : 3 + Digits(n); }

// The least a cursor move costs that takes so many single steps (cells
// written again, backspaces) or one CSI sequence with that number (CUF, CUB,
// CHA).
constexpr std::size_t StepsCost(int steps) {
  return std::min(static_cast<std::size_t>(steps), CsiCost(steps));
}

constexpr std::size_t CursorPositionCost(int row, int column) {
  return 3 + (row != 1 ? Digits(row) : 0) + (column != 1 ? 1 + Digits(column) : 0);
}

// The dearest cursor position on a screen of so many rows and columns.
constexpr std::size_t LongestCursorPosition(int rows, int columns) {
  std::size_t longest = 0;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      longest = std::max(longest, CursorPositionCost(row, column));
    }
  }
  return longest;
}

}  // namespace sequences
}  // namespace lexiphon
