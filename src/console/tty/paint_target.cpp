// The frame's cells packed for comparison, the runs of blanks and the
// colours, built in one pass; and the least bytes a painting must send.
#include "console/tty/paint_target.h"

#include <algorithm>

namespace lexiphon {

const PaintTarget::GlyphTable& PaintTarget::Table(Charset charset) {
  auto make = [](Charset c) {
    GlyphTable table;
    for (int byte = 0; byte < 256; ++byte) {
      table.glyphs[byte] = lexiphon::Glyph(static_cast<std::uint8_t>(byte), c);
      int key = 0;
      while (table.glyphs[key] != table.glyphs[byte]) ++key;
      table.keys[byte] = static_cast<std::uint8_t>(key);
    }
    return table;
  };
  static const GlyphTable utf8 = make(Charset::Utf8);
  static const GlyphTable ascii = make(Charset::Ascii);
  return charset == Charset::Utf8 ? utf8 : ascii;
}

PaintTarget::PaintTarget(const Screen& screen, int rows, Charset charset,
                         std::optional<CursorSpot> cursor)
    : screen_(screen), rows_(rows), table_(Table(charset)) {
  const std::uint8_t spaceKey = table_.keys[' '];
  std::uint32_t foregrounds = 0;  // the colours seen, as bit sets
  std::uint32_t backgrounds = 0;
  for (int index = 0; index < rows_ * kScreenColumns; ++index) {
    const lexiphon::Cell& cell = screen_.At(index / kScreenColumns + 1, index % kScreenColumns + 1);
    const std::uint8_t key = table_.keys[cell.character];
    const int background = cell.colours.background & 7;
    const bool blank = key == spaceKey;
    blank_[index] = blank;
    glyphBytes_[index] = static_cast<std::uint8_t>(table_.glyphs[cell.character].size());
    packed_[index] = Packed(key, cell.colours.foreground, cell.colours.background);
    masks_[index] = blank ? 0xFFFF00U : 0xFFFFFFU;
    if ((foregrounds & (1U << (cell.colours.foreground & 15))) == 0) {
      foregrounds |= 1U << (cell.colours.foreground & 15);
      foregrounds_.push_back(static_cast<std::int8_t>(cell.colours.foreground));
    }
    if ((backgrounds & (1U << background)) == 0) {
      backgrounds |= 1U << background;
      backgrounds_.push_back(static_cast<std::int8_t>(background));
    }
  }
  if (cursor) {
    const int index = Index(cursor->row, cursor->column);
    blank_[index] = false;
    masks_[index] = 0xFFFFFFU;
  }
  for (int row = 1; row <= rows_; ++row) {
    int tail = -1;
    int runEnd = kScreenColumns + 1;
    for (int column = kScreenColumns; column >= 1; --column) {
      const int background = Cell(row, column).colours.background;
      const bool runGoesOn = column < kScreenColumns && IsBlank(row, column + 1) &&
                             Cell(row, column + 1).colours.background == background;
      runEnd = !IsBlank(row, column) ? column : runGoesOn ? runEnd : column + 1;
      blankRunEnd_[Index(row, column)] = static_cast<std::uint8_t>(runEnd);
      tail = IsBlank(row, column) && (column == kScreenColumns || tail == background) ? background
                                                                                      : -1;
      blankTail_[Index(row, column)] = static_cast<std::int8_t>(tail);
    }
  }
  blankBelow_[rows_] = -2;  // nothing below the last row: any background will do
  for (int row = rows_ - 1; row >= 1; --row) {
    int whole = BlankTail(row + 1, 1);
    int below = blankBelow_[row + 1];
    blankBelow_[row] = static_cast<std::int8_t>(below == -2 || below == whole ? whole : -1);
  }
}

namespace {

struct Run {
  int start;
  int end;
  bool ink;  // more than blanks
};

using sequences::CsiCost;

// The least way along a row to the run, forwards from the run before (by
// writing the cells between, CUF, CHA, or a return and the cells before it)
// or backwards from past the run after (backspaces, CUB, CHA, a return).
int Forwards(const Run* runs, int i) {
  const int gap = runs[i].start - runs[i - 1].end - 1;
  return std::min({gap, static_cast<int>(CsiCost(gap)), static_cast<int>(CsiCost(runs[i].start)),
                   runs[i].start});
}
int Backwards(const Run* runs, int i, int count) {
  int way = std::min(static_cast<int>(CsiCost(runs[i].start)), runs[i].start);
  if (i > 0) way = std::min(way, runs[i].start - runs[i - 1].end - 1);  // inside a stretch
  if (i + 1 < count) {
    const int back = runs[i + 1].start + 1 - runs[i].start;
    way = std::min({way, back, static_cast<int>(CsiCost(back))});
  }
  return way;
}

// The least the ways to a row's inked runs cost, in either order the
// painter paints a row: one run comes from the row above for a byte (the
// first forwards, any backwards), or none where the cursor may stand on it.
int LeastWays(const Run* runs, int count, int fromAbove) {
  int forwards = 0;
  int backwards = 0;
  int dearest = 0;
  bool leftmost = true;
  for (int i = 0; i < count; ++i) {
    if (!runs[i].ink) continue;
    if (!leftmost) forwards += Forwards(runs, i);
    leftmost = false;
    const int way = Backwards(runs, i, count);
    backwards += way;
    dearest = std::max(dearest, way);
  }
  return std::min(forwards, backwards - dearest) + fromAbove;
}

}  // namespace

std::size_t PaintTarget::LeastToPaint(const Picture& picture, bool erasing) const {
  std::size_t least = 0;
  bool first = true;  // the cursor may stand on the first row to paint already
  for (int row = 1; row <= rows_; ++row) {
    std::array<Run, kScreenColumns> runs;  // of the cells the picture does not show
    int count = 0;
    bool ink = false;
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (Shows(picture.At(row, column), row, column)) continue;
      if (!erasing || !IsBlank(row, column)) least += GlyphBytes(row, column);
      if (count == 0 || runs[count - 1].end != column - 1)
        runs[count++] = Run{column, column, false};
      runs[count - 1].end = column;
      runs[count - 1].ink = runs[count - 1].ink || !IsBlank(row, column);
      ink = ink || !IsBlank(row, column);
    }
    if (!ink) continue;
    least += static_cast<std::size_t>(LeastWays(runs.data(), count, first ? 0 : 1));
    first = false;
  }
  return least;
}

std::size_t PaintTarget::InkBytes() const {
  std::size_t bytes = 0;
  for (int index = 0; index < rows_ * kScreenColumns; ++index)
    bytes += blank_[index] ? 0 : glyphBytes_[index];
  return bytes;
}

int PaintTarget::BlankToEnd(int row, int column) const {
  int tail = BlankTail(row, column);
  int below = blankBelow_[row];
  if (tail < 0) return -1;
  return below == -2 || below == tail ? tail : -1;
}

}  // namespace lexiphon
