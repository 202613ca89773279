// The target made row by row, each cell packed as a shown cell would hold
// it, so that a row compares with the terminal's in vector steps; and the
// lower bound of a way: the glyphs of the cells it must write (blanks' only
// where none can be erased), the least cursor moves to their inked runs in
// the cheaper of the painter's two orders, and one pen change if any needs it.
#include "console/tty/paint_target.h"

#include <cstring>
#include <type_traits>

namespace lexiphon {
namespace {

// The bits of a cell's colours in a row's set.
std::uint32_t ColourBits(Colours colours) {
  return 1U << (colours.foreground & 15) | 1U << (16 + (colours.background & 7));
}

struct Run {
  int start;
  int end;
  bool ink = false;  // more than blanks
};

constexpr int kNever = 1 << 20;  // the cost of an order not taken

// A row painted in one of the painter's orders: the least the ways to its
// inked runs cost, with all rows before, and the columns [first, last] the
// cursor may stand in then, or column 1 after a line feed that returns.
struct Order {
  int cost = kNever;
  int first = 0;
  int last = 0;
};

// The least a cursor move costs that takes so many single steps (cells
// written, backspaces) or one CSI sequence with that number (CUF, CUB, CHA).
int MoveCost(int steps) { return std::min(steps, static_cast<int>(sequences::CsiCost(steps))); }

// Forwards the row is entered at its first run and ends past its last
// change or where its trailing blanks were erased from; backwards, at the
// first run of its last stretch (runs closer than kRewriteLimit join one),
// ending past its first; either by line feeds or VPA and along it, or CUP.
std::array<Order, 2> PaintRow(const std::array<Order, 2>& before, const Run* runs, int count,
                              int lastInk, int lines, int row, bool returns) {
  if (lastInk == 0) {  // no way to count: only blanks to erase or write
    return {Order{std::min(before[0].cost, before[1].cost), 1, kScreenColumns + 1}, Order{}};
  }
  const int down = std::min(lines, static_cast<int>(sequences::CsiCost(row)));
  const int home = returns ? 1 : 0;  // a return costs a step from column 0
  auto reach = [&](int entry) {      // the rows before and the least way to the entry
    const int position = static_cast<int>(sequences::CursorPositionCost(row, entry));
    int least = kNever;
    for (const Order& from : before) {
      // Along the row from where the order ended, or from column 1 anew.
      const int apart = std::max({from.first - entry, entry - from.last, 0});
      const int along = MoveCost(std::min(apart, entry - home));
      least = std::min(least, from.cost + std::min(down + along, position));
    }
    return least;
  };
  auto gap = [&](int i) { return runs[i].start - runs[i - 1].end; };
  // The least way along the row to an inked run, anew (after a return) or
  // from the run before; backwards also from past the run after.
  auto backwards = [&](int i) {
    int way = MoveCost(runs[i].start);
    if (i > 0) way = std::min(way, gap(i) - 1);
    if (i + 1 < count) way = std::min(way, MoveCost(runs[i + 1].start + 1 - runs[i].start));
    return runs[i].ink ? way : 0;
  };
  int stretch = 0;  // the last run of the first stretch
  while (stretch + 1 < count && gap(stretch + 1) < kRewriteLimit) ++stretch;
  std::array<Order, 2> after{Order{reach(runs[0].start), lastInk + 1, runs[count - 1].end + 1},
                             Order{kNever, runs[stretch].end + 1, runs[stretch].end + 1}};
  int back = 0;  // every inked run reached from the right
  for (int i = 0; i < count; ++i) {
    if (i > 0 && runs[i].ink) after[0].cost += MoveCost(std::min(gap(i) - 1, runs[i].start));
    back += backwards(i);
  }
  for (int i = count - 1; stretch + 1 < count; --i) {
    after[1].cost = std::min(after[1].cost, reach(runs[i].start) + back - backwards(i));
    if (gap(i) >= kRewriteLimit) break;
  }
  return after;
}

}  // namespace

const PaintTarget::GlyphTable& PaintTarget::Table(Charset charset) {
  auto make = [](Charset c) {
    GlyphTable table;
    for (int byte = 0; byte < 256; ++byte) {
      table.glyphs[byte] = lexiphon::Glyph(static_cast<std::uint8_t>(byte), c);
      const auto key = std::ranges::find(table.glyphs, table.glyphs[byte]) - table.glyphs.begin();
      table.keys[byte] = table.glyphs[byte] == " " ? ' ' : static_cast<std::uint8_t>(key);
    }
    return table;
  };
  static const std::array<GlyphTable, 2> tables{make(Charset::Utf8), make(Charset::Ascii)};
  return tables[charset == Charset::Utf8 ? 0 : 1];
}

void PaintTarget::Update(const Screen& screen, int rows, std::optional<CursorSpot> cursor) {
  auto cursorColumn = [](std::optional<CursorSpot> spot, int row) {
    return spot && spot->row == row ? spot->column : 0;
  };
  for (int row = 1; row <= rows; ++row) {
    const lexiphon::Cell* cells = &screen.At(row, 1);
    static_assert(std::has_unique_object_representations_v<lexiphon::Cell>);
    if (rows != rows_ || cursorColumn(cursor, row) != cursorColumn(cursor_, row) ||
        std::memcmp(cells, &cells_[CellIndex(row, 1)], kScreenColumns * sizeof *cells) != 0) {
      std::copy(cells, cells + kScreenColumns, &cells_[CellIndex(row, 1)]);
      MakeRow(row, cursorColumn(cursor, row));
    }
  }
  rows_ = rows;
  cursor_ = cursor;
  for (int row = rows_ - 1; row >= 1; --row) {
    blankBelow_[row] = static_cast<std::int8_t>(BlankToEnd(row + 1, 1));
  }
  // The frame's colours in the order they first appear: a row is searched
  // only while it has colours the rows above do not.
  std::uint32_t held = 0;
  foregrounds_.clear();
  backgrounds_.clear();
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; (rowColours_[row] & ~held) != 0; ++column) {
      const Colours colours = ColoursAt(row, column);
      const std::uint32_t bits = ColourBits(colours);
      if ((held & bits & 0xFFFF) == 0) foregrounds_.push_back(colours.foreground & 15);
      if ((held & bits & ~0xFFFFU) == 0) backgrounds_.push_back(colours.background & 7);
      held |= bits;
    }
  }
}

void PaintTarget::MakeRow(int row, int cursorColumn) {
  inkBytes_[row] = 0;
  rowColours_[row] = 0;
  // From the right, so that a blank's run goes on to the end of the next cell's.
  for (int column = kScreenColumns, runEnd = kScreenColumns + 1; column >= 1; --column) {
    const int index = CellIndex(row, column);
    const lexiphon::Cell& cell = cells_[index];
    const std::uint8_t key = table_.keys[cell.character];
    const bool blank = key == ' ' && column != cursorColumn;
    glyphBytes_[index] = static_cast<std::uint8_t>(table_.glyphs[cell.character].size());
    inkBytes_[row] += blank ? 0 : glyphBytes_[index];
    packed_[index] = std::bit_cast<std::uint32_t>(
        ShownCell{key, static_cast<std::int8_t>(cell.colours.foreground),
                  static_cast<std::int8_t>(cell.colours.background)});
    masks_[index] = std::bit_cast<std::uint32_t>(
        ShownCell{0xFF, static_cast<std::int8_t>(blank ? 0 : -1), -1, 0});
    rowColours_[row] |= ColourBits(cell.colours);
    const bool runGoesOn = column < kScreenColumns && IsBlank(row, column + 1) &&
                           cells_[index + 1].colours.background == cell.colours.background;
    runEnd = !blank ? column : runGoesOn ? runEnd : column + 1;
    blankRunEnd_[index] = static_cast<std::uint8_t>(runEnd);
  }
}

// The flags go to a local, which nothing else may alias, and the shown cells
// are copied in with memcpy (not bit_cast), so the row compares in vector steps.
bool PaintTarget::Changes(int row, const ShownCell* shown, std::uint8_t* changed) const {
  const int first = CellIndex(row, 1);
  RowFlags flags;
  std::uint32_t any = 0;
  for (int i = 0; i < kScreenColumns; ++i) {
    std::uint32_t cell;
    std::memcpy(&cell, &shown[i], sizeof cell);
    const std::uint32_t differs = (cell ^ packed_[first + i]) & masks_[first + i];
    flags[i] = differs != 0;
    any |= differs;
  }
  std::memcpy(changed, flags.data(), flags.size());
  return any != 0;
}

std::size_t PaintTarget::LeastToPaint(const Picture& picture, bool erase, std::size_t limit) const {
  std::size_t glyphs = 0;
  int lastRow = picture.cursorRow;  // at first the cursor stands where the picture has it
  std::array<Order, 2> orders{Order{0, picture.cursorColumn, picture.cursorColumn}, Order{}};
  Pen other = picture.pen;  // with the colours of the changed cells that need others
  auto counted = [&] {      // the glyphs and the cheaper order's ways so far
    return glyphs + static_cast<std::size_t>(std::min(orders[0].cost, orders[1].cost));
  };
  for (int row = 1; row <= rows_; ++row) {
    RowFlags changed;
    if (!Changes(row, &picture.At(row, 1), changed.data())) continue;
    std::array<Run, kScreenColumns> runs;  // of the cells the picture does not show
    int count = 0;
    int lastInk = 0;
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!changed[column - 1]) continue;
      const bool blank = IsBlank(row, column);
      const ShownCell cell = std::bit_cast<ShownCell>(packed_[CellIndex(row, column)]);
      if (!erase || !blank) glyphs += GlyphBytes(row, column);
      if (!blank && cell.foreground != picture.pen.foreground) other.foreground = cell.foreground;
      if (cell.background != picture.pen.background) other.background = cell.background;
      if (count == 0 || runs[count - 1].end != column - 1) runs[count++] = Run{column, column};
      runs[count - 1].end = column;
      runs[count - 1].ink = runs[count - 1].ink || !blank;
      if (!blank) lastInk = column;
    }
    const int lines = row >= lastRow ? row - lastRow : kScreenRows;  // line feeds go down
    orders = PaintRow(orders, runs.data(), count, lastInk, lines, row, picture.lineFeedReturns);
    lastRow = row;
    if (counted() > limit) return counted();
  }
  return counted() + sequences::PenChangeCost(picture.pen, other);  // one change at least
}

}  // namespace lexiphon
