/*
 * Turns a byte stream into a grid of coloured cells and compares that grid with the screen model
 * it should show. Feed steps through the bytes; each step changes the shared cursor, colours,
 * cells or scrolling region and returns the index of the next item. Line feeds, wrapped characters
 * and inserted or deleted lines all move rows through the same scroll routine. Input that is not
 * understood adds an entry to errors and parsing goes on, so a test has to check errors as well as
 * the cells.
 */
#include "support/fake_terminal.h"

#include <algorithm>
#include <cctype>

#include "console/cp437.h"

namespace lexiphon::testing {
namespace {

// Missing, empty (-1) and zero parameters all take the fallback, so CSI 0 C moves one column just
// as CSI C does.
int Param(const std::vector<int>& p, std::size_t n, int fallback) {
  return n < p.size() && p[n] > 0 ? p[n] : fallback;
}

}  // namespace

FakeTerminal::FakeTerminal(Options options)
    : options_(options),
      // Whatever the terminal showed before: never the program's colours.
      cells_(static_cast<std::size_t>(options.rows * options.columns), Shown{U'#', 5, 5}),
      bottom_(options.rows - 1) {}

void FakeTerminal::Feed(std::string_view bytes) {
  // No partial input is kept between calls, so a sequence or a multi-byte character must arrive
  // whole in one Feed.
  for (std::size_t i = 0; i < bytes.size();) i = Step(bytes, i);
}

std::vector<std::string> FakeTerminal::Differences(const Screen& screen, int rows) const {
  std::vector<std::string> found;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= kScreenColumns && found.size() < 10; ++c) {
      const Cell& cell = screen.At(r, c);
      const Shown& shown = At(r, c);
      char32_t character = Cp437ToUnicode(cell.character);
      bool underCursor = cursorVisible && CursorRow() == r && CursorColumn() == c;
      // With background erase, an erased cell holds kErased, which no SGR sets. Under the visible
      // cursor it therefore differs from a model blank with a colour of 0 to 15, even when the
      // backgrounds match.
      bool foregroundShows = character != U' ' || underCursor;
      if (shown.character == character && shown.background == cell.colours.background &&
          (!foregroundShows || shown.foreground == cell.colours.foreground)) {
        continue;
      }
      found.push_back("row " + std::to_string(r) + " column " + std::to_string(c) + ": U+" +
                      std::to_string(shown.character) + " " + std::to_string(shown.foreground) +
                      "/" + std::to_string(shown.background) + " instead of U+" +
                      std::to_string(character) + " " + std::to_string(cell.colours.foreground) +
                      "/" + std::to_string(cell.colours.background));
    }
  }
  return found;
}

void FakeTerminal::Resize(int rows, int columns) {
  std::vector<Shown> cells(static_cast<std::size_t>(rows * columns), Shown{U'#', 5, 5});
  for (int r = 0; r < std::min(rows, options_.rows); ++r) {
    for (int c = 0; c < std::min(columns, options_.columns); ++c) {
      // Index still works with the old column count here, so options_ may change only after this
      // copy. Going from 80 to 100 columns, the cell at r 2, c 3 moves from index 163 to 203.
      cells[static_cast<std::size_t>(r * columns + c)] = cells_[Index(r, c)];
    }
  }
  cells_ = std::move(cells);
  options_.rows = rows;
  options_.columns = columns;
  top_ = 0;
  bottom_ = rows - 1;
  row_ = std::min(row_, rows - 1);
  column_ = std::min(column_, columns - 1);
  pendingWrap_ = false;
}

std::vector<std::string> FakeTerminal::OutsideNotDefault() const {
  std::vector<std::string> found;
  for (int r = 1; r <= options_.rows; ++r) {
    for (int c = 1; c <= options_.columns && found.size() < 10; ++c) {
      if (r <= kScreenRows && c <= kScreenColumns) continue;
      const Shown& shown = At(r, c);
      // The foreground is left out because a blank erased on the default background may carry
      // kErased instead of -1.
      if (shown.character == U' ' && shown.background == -1) continue;
      found.push_back("row " + std::to_string(r) + " column " + std::to_string(c) + ": U+" +
                      std::to_string(shown.character) + " on " + std::to_string(shown.background));
    }
  }
  return found;
}

FakeTerminal::Shown FakeTerminal::Erased() const {
  // The fill uses the background in force at the moment of the erase: after SGR 44 the blanks get
  // background 4, after a reset they get -1.
  return options_.eraseInBackground ? Shown{U' ', kErased, background_} : Shown{U' ', -1, -1};
}

FakeTerminal::Shown FakeTerminal::BroughtIn() const {
  return options_.linesInDefaultColours ? Shown{U' ', -1, -1} : Erased();
}

std::size_t FakeTerminal::Step(std::string_view b, std::size_t i) {
  auto c = static_cast<unsigned char>(b[i]);
  if (c == 0x1b) return Sequence(b, i);
  if (c == '\r') {
    ++used["CR"];
    column_ = 0;
    pendingWrap_ = false;
  } else if (c == '\n') {
    ++used["LF"];
    LineFeed();
    if (options_.lineFeedReturns) column_ = 0;
  } else if (c == '\b') {
    ++used["BS"];
    column_ = std::max(column_ - 1, 0);
    pendingWrap_ = false;
  } else if (c == '\a') {
    ++bells;
  } else if (c < 0x20) {
    Fail("control byte " + std::to_string(c));
  } else {
    return Character(b, i);
  }
  return i + 1;
}

// A line feed on the region's last row scrolls the region; below it, it
// moves down to the last row and no further.
void FakeTerminal::LineFeed() {
  // Put relies on this reset when it carries out a deferred wrap; otherwise every later character
  // would wrap again.
  pendingWrap_ = false;
  if (row_ == bottom_) {
    ++scrolls;
    Scroll(top_, bottom_, 1);
  } else if (row_ < options_.rows - 1) {
    ++row_;
  }
}

std::size_t FakeTerminal::Character(std::string_view b, std::size_t i) {
  auto lead = static_cast<unsigned char>(b[i]);
  // The lead byte gives the UTF-8 length, and the mask below strips its length bits. For E2 96 88
  // the length is 3, the lead leaves 2, and the two continuation bytes make it 0x96 and then
  // 0x2588.
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length && i + k < b.size(); ++k) {
    code = (code << 6) | (b[i + k] & 0x3F);
  }
  Put(code);
  return i + length;
}

void FakeTerminal::Put(char32_t code) {
  // The wrap happens only when another character comes, so filling the bottom right cell does not
  // scroll by itself.
  if (pendingWrap_) {
    column_ = 0;
    LineFeed();
  }
  cells_[Index(row_, column_)] = Shown{code, foreground_, background_};
  // With wrap off, none of these branches applies in the last column: the cursor stays there and
  // the next character overwrites the cell.
  if (column_ < options_.columns - 1) {
    ++column_;
  } else if (wrap && options_.deferredWrap) {
    pendingWrap_ = true;
  } else if (wrap) {  // an old terminal wraps at once
    column_ = 0;
    LineFeed();
  }
}

std::size_t FakeTerminal::Sequence(std::string_view b, std::size_t i) {
  if (i + 2 >= b.size() || b[i + 1] != '[') {
    Fail("not a CSI sequence");
    return i + 2;
  }
  std::size_t k = i + 2;
  bool isPrivate = b[k] == '?';
  if (isPrivate) ++k;
  std::vector<int> p;
  // -1 marks a parameter without digits. CSI ;5H gives {-1, 5}, which means row 1, column 5, while
  // CSI H leaves the list empty.
  int value = -1;
  while (k < b.size() && (std::isdigit(static_cast<unsigned char>(b[k])) || b[k] == ';')) {
    if (b[k] == ';') {
      p.push_back(value);
      value = -1;
    } else {
      value = (value < 0 ? 0 : value * 10) + (b[k] - '0');
    }
    ++k;
  }
  if (value >= 0 || !p.empty()) p.push_back(value);
  bool space = k < b.size() && b[k] == ' ';
  if (space) ++k;
  if (k >= b.size()) {
    Fail("sequence cut short");
    return k;
  }
  Control(isPrivate, space, p, b[k]);
  return k + 1;
}

void FakeTerminal::Control(bool isPrivate, bool space, const std::vector<int>& p, char final) {
  const int n = Param(p, 0, 1);
  // Colours may change between the last column and the next character without losing the wrap. Any
  // other sequence cancels it, so after a cursor move the next character lands where the move put
  // it.
  if (final != 'm') pendingWrap_ = false;
  if (space && final == 'q') {
    cursorShape = Param(p, 0, 0);
  } else if (isPrivate && (final == 'h' || final == 'l')) {
    Mode(final == 'h', Param(p, 0, 0));
  } else if (isPrivate && final == 'c') {
    linuxCursor = Param(p, 0, 0);
  } else if (isPrivate || space) {
    // Keeps these forms from reaching the plain controls below: CSI ? 2 J is an error, not an
    // erase.
    Fail(std::string("private sequence ending in ") + final);
  } else if (final == 'H') {
    ++used["CUP"];
    row_ = std::min(Param(p, 0, 1), options_.rows) - 1;
    column_ = std::min(Param(p, 1, 1), options_.columns) - 1;
  } else if (final == 'd') {
    ++used["VPA"];
    row_ = std::min(n, options_.rows) - 1;
  } else if (final == 'G') {
    ++used["CHA"];
    column_ = std::min(n, options_.columns) - 1;
  } else if (final == 'C') {
    ++used["CUF"];
    column_ = std::min(column_ + n, options_.columns - 1);
  } else if (final == 'D') {
    ++used["CUB"];
    column_ = std::max(column_ - n, 0);
  } else if (final == 'X') {
    ++used["ECH"];
    // The end is exclusive and stops at the right edge: CSI 10 X at column_ 75 of 80 erases 75 to
    // 79. The cursor does not move.
    Erase(row_, column_, std::min(column_ + n, options_.columns));
  } else if (final == 'K' && Param(p, 0, 0) == 0) {
    ++used["EL"];
    Erase(row_, column_, options_.columns);
  } else if (final == 'J' && Param(p, 0, 0) == 0) {
    ++used["ED"];
    Erase(row_, column_, options_.columns);
    for (int r = row_ + 1; r < options_.rows; ++r) Erase(r, 0, options_.columns);
  } else if (final == 'J' && Param(p, 0, 0) == 2) {
    ++used["ED"];
    for (int r = 0; r < options_.rows; ++r) Erase(r, 0, options_.columns);
  } else if ((final == 'L' || final == 'M') && row_ >= top_ && row_ <= bottom_) {
    ++used[final == 'L' ? "IL" : "DL"];
    // Only rows from the cursor to the region's bottom move. This does not count in scrolls, which
    // LineFeed alone raises.
    Scroll(row_, bottom_, final == 'L' ? -n : n);
    if (!options_.linesKeepColumn) column_ = 0;
  } else if (final == 'r') {
    ++used["DECSTBM"];
    int top = Param(p, 0, 1);
    int bottom = Param(p, 1, options_.rows);
    if (top >= bottom || bottom > options_.rows) Fail("scrolling region out of the screen");
    top_ = top - 1;
    bottom_ = bottom - 1;
    // Setting the region homes the cursor, so output that follows must position it again.
    row_ = column_ = 0;
  } else if (final == 'm') {
    ++used["SGR"];
    Colour(p);
  } else {
    Fail(std::string("unexpected sequence ending in ") + final);
  }
}

void FakeTerminal::Mode(bool on, int mode) {
  if (mode == 25) {
    cursorVisible = on;
  } else if (mode == 2026) {
    synchronized = on;
  } else if (mode == 7) {
    wrap = on;
  } else {
    Fail("private mode " + std::to_string(mode));
  }
}

void FakeTerminal::Colour(const std::vector<int>& p) {
  // An empty list means a reset, as does an empty parameter. {0, 97, 44} resets both colours, then
  // sets foreground 15 and background 4.
  for (int v : p.empty() ? std::vector<int>{0} : p) {
    if (v <= 0) {
      foreground_ = background_ = -1;
    } else if (v >= 30 && v <= 37) {
      foreground_ = v - 30;
    } else if (v >= 90 && v <= 97) {
      foreground_ = v - 90 + 8;
    } else if (v >= 40 && v <= 47) {
      background_ = v - 40;
    } else {
      Fail("SGR " + std::to_string(v));
    }
  }
}

void FakeTerminal::Erase(int row, int from, int to) {
  for (int c = from; c < to; ++c) cells_[Index(row, c)] = Erased();
}

void FakeTerminal::Scroll(int first, int last, int lines) {
  int height = last - first + 1;
  // A count above the height clears the whole range instead of reaching rows outside it.
  int count = std::min(std::abs(lines), height);
  auto rowStart = [&](int r) { return cells_.begin() + Index(r, 0); };
  if (lines > 0) {
    std::copy(rowStart(first + count), rowStart(last + 1), rowStart(first));
    std::fill(rowStart(last - count + 1), rowStart(last + 1), BroughtIn());
  } else {
    // Copying from the end keeps overlapping rows intact. With first 4, last 24 and lines -2, rows
    // 4 to 22 move to 6 to 24, and rows 4 and 5 are filled.
    std::copy_backward(rowStart(first), rowStart(last - count + 1), rowStart(last + 1));
    std::fill(rowStart(first), rowStart(first + count), BroughtIn());
  }
}

}  // namespace lexiphon::testing
