// The terminal sequences the renderer sends, each written by one function
// that either appends it to a frame or only counts its bytes: the renderer
// weighs its choices by exactly the bytes it will send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lexiphon {

// Counts what would be appended, for pricing a choice before making it.
struct ByteCount {
  std::size_t size = 0;
  void push_back(char) { ++size; }
  ByteCount& operator+=(std::string_view text) {
    size += text.size();
    return *this;
  }
};

// A colour pair as the terminal holds it; -1 is the terminal's own default,
// which only a reset leaves.
struct Pen {
  std::int8_t foreground = -1;
  std::int8_t background = -1;
  friend bool operator==(Pen, Pen) = default;
};

namespace sequences {

template <class Out>
void AppendNumber(Out& out, int number) {
  if (number >= 10) AppendNumber(out, number / 10);
  out.push_back(static_cast<char>('0' + number % 10));
}

// CSI n <final>, leaving out n where it is the default of 1.
template <class Out>
void AppendCsi(Out& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out.push_back(final);
}

// CUP, leaving out a row or column of 1.
template <class Out>
void AppendCursorPosition(Out& out, int row, int column) {
  out += "\x1b[";
  if (row != 1) AppendNumber(out, row);
  if (column != 1) {
    out.push_back(';');
    AppendNumber(out, column);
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
template <class Out>
void AppendScrollRegion(Out& out, int top, int bottom) {
  out += "\x1b[";
  if (top != 1) AppendNumber(out, top);
  out.push_back(';');
  AppendNumber(out, bottom);
  out.push_back('r');
}

// SGR from one pen to another: only the parts that change, and nothing when
// none does; with reset, for a terminal whose state is not known, everything
// reset and both parts set. Colours are always explicit.
template <class Out>
void AppendPenChange(Out& out, Pen from, Pen to, bool reset = false) {
  bool foreground = reset || from.foreground != to.foreground;
  bool background = reset || from.background != to.background;
  if (!foreground && !background) return;
  out += reset ? "\x1b[0;" : "\x1b[";
  if (foreground) {
    out.push_back(to.foreground < 8 ? '3' : '9');
    out.push_back(static_cast<char>('0' + to.foreground % 8));
  }
  if (foreground && background) out.push_back(';');
  if (background) {
    out.push_back('4');
    out.push_back(static_cast<char>('0' + to.background % 8));
  }
  out.push_back('m');
}

template <class Append>
std::size_t Cost(Append append) {
  ByteCount count;
  append(count);
  return count.size;
}

inline std::size_t PenChangeCost(Pen from, Pen to) {
  int parts = (from.foreground != to.foreground) + (from.background != to.background);
  return parts == 0 ? 0 : parts == 1 ? 5 : 8;
}

inline std::size_t CsiCost(int n) { return n == 1 ? 3 : n < 10 ? 4 : n < 100 ? 5 : 6; }

inline std::size_t CursorPositionCost(int row, int column) {
  return Cost([&](ByteCount& out) { AppendCursorPosition(out, row, column); });
}

}  // namespace sequences
}  // namespace lexiphon
