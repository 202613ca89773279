// The target made row by row, each cell packed as a shown cell would hold
// it, so that a row compares with the terminal's in vector steps; and the
// lower bound of a way: the glyphs of the cells it must write, the least
// cursor moves to their runs in the painter's two orders, and one pen
// change where some cell needs another pen.
#include "console/tty/paint_target.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace lexiphon {

const PaintTarget::GlyphTable& PaintTarget::Table(Charset charset) {
  auto make = [](Charset c) {
    GlyphTable table;
    for (int byte = 0; byte < 256; ++byte) {
      table.glyphs[byte] = lexiphon::Glyph(static_cast<std::uint8_t>(byte), c);
      int key = 0;
      while (table.glyphs[key] != table.glyphs[byte]) ++key;
      table.keys[byte] = table.glyphs[byte] == " " ? ' ' : static_cast<std::uint8_t>(key);
    }
    return table;
  };
  static const GlyphTable utf8 = make(Charset::Utf8);
  static const GlyphTable ascii = make(Charset::Ascii);
  return charset == Charset::Utf8 ? utf8 : ascii;
}

void PaintTarget::Update(const Screen& screen, int rows, std::optional<CursorSpot> cursor) {
  const bool all = rows != rows_;
  bool made = false;
  auto cursorColumn = [](std::optional<CursorSpot> spot, int row) {
    return spot && spot->row == row ? spot->column : 0;
  };
  for (int row = 1; row <= rows; ++row) {
    const lexiphon::Cell* cells = &screen.At(row, 1);
    static_assert(std::has_unique_object_representations_v<lexiphon::Cell>);
    if (!all && cursorColumn(cursor, row) == cursorColumn(cursor_, row) &&
        std::memcmp(cells, &cells_[Index(row, 1)], kScreenColumns * sizeof *cells) == 0) {
      continue;
    }
    std::copy(cells, cells + kScreenColumns, &cells_[Index(row, 1)]);
    MakeRow(row, cursorColumn(cursor, row));
    made = true;
  }
  rows_ = rows;
  cursor_ = cursor;
  if (!made) return;        // the rows below and the colours are as they were
  blankBelow_[rows_] = -2;  // nothing below the last row: any background will do
  for (int row = rows_ - 1; row >= 1; --row) {
    int whole = BlankTail(row + 1, 1);
    int below = blankBelow_[row + 1];
    blankBelow_[row] = static_cast<std::int8_t>(below == -2 || below == whole ? whole : -1);
  }
  MakeColours();
}

void PaintTarget::MakeRow(int row, int cursorColumn) {
  std::uint32_t foregrounds = 0;  // the colours seen, as bit sets
  std::uint32_t backgrounds = 0;
  inkBytes_[row] = 0;
  rowForegrounds_[row].clear();
  rowBackgrounds_[row].clear();
  for (int column = 1; column <= kScreenColumns; ++column) {
    const int index = Index(row, column);
    const lexiphon::Cell& cell = cells_[index];
    const std::uint8_t key = table_.keys[cell.character];
    const int foreground = cell.colours.foreground & 15;
    const int background = cell.colours.background & 7;
    const bool blank = key == ' ' && column != cursorColumn;
    blank_[index] = blank;
    glyphBytes_[index] = static_cast<std::uint8_t>(table_.glyphs[cell.character].size());
    inkBytes_[row] += blank ? 0 : glyphBytes_[index];
    packed_[index] = std::bit_cast<std::uint32_t>(
        ShownCell{key, static_cast<std::int8_t>(cell.colours.foreground),
                  static_cast<std::int8_t>(cell.colours.background)});
    masks_[index] = std::bit_cast<std::uint32_t>(
        ShownCell{0xFF, static_cast<std::int8_t>(blank ? 0 : -1), -1, 0});
    if ((foregrounds & (1U << foreground)) == 0) {
      foregrounds |= 1U << foreground;
      rowForegrounds_[row].push_back(static_cast<std::int8_t>(cell.colours.foreground));
    }
    if ((backgrounds & (1U << background)) == 0) {
      backgrounds |= 1U << background;
      rowBackgrounds_[row].push_back(static_cast<std::int8_t>(background));
    }
  }
  int tail = -1;
  int runEnd = kScreenColumns + 1;
  for (int column = kScreenColumns; column >= 1; --column) {
    const int background = Cell(row, column).colours.background;
    const bool runGoesOn = column < kScreenColumns && IsBlank(row, column + 1) &&
                           Cell(row, column + 1).colours.background == background;
    runEnd = !IsBlank(row, column) ? column : runGoesOn ? runEnd : column + 1;
    blankRunEnd_[Index(row, column)] = static_cast<std::uint8_t>(runEnd);
    tail =
        IsBlank(row, column) && (column == kScreenColumns || tail == background) ? background : -1;
    blankTail_[Index(row, column)] = static_cast<std::int8_t>(tail);
  }
}

// The frame's colours in the order they first appear, from each row's.
void PaintTarget::MakeColours() {
  auto merge = [&](const auto& perRow, std::vector<std::int8_t>& into) {
    into.clear();
    for (int row = 1; row <= rows_; ++row) {
      for (std::int8_t colour : perRow[row]) {
        if (std::find(into.begin(), into.end(), colour) == into.end()) into.push_back(colour);
      }
    }
  };
  merge(rowForegrounds_, foregrounds_);
  merge(rowBackgrounds_, backgrounds_);
}

// The flags go to a local, which nothing else may alias, so that the
// compiler compares the row in vector steps.
bool PaintTarget::Changes(int row, const ShownCell* shown, std::uint8_t* changed) const {
  static_assert(sizeof(ShownCell) == sizeof(std::uint32_t));
  const std::uint32_t* packed = &packed_[Index(row, 1)];
  const std::uint32_t* masks = &masks_[Index(row, 1)];
  RowFlags flags;
  std::uint32_t any = 0;
  for (int i = 0; i < kScreenColumns; ++i) {
    std::uint32_t cell;
    std::memcpy(&cell, &shown[i], sizeof cell);
    const std::uint32_t differs = (cell ^ packed[i]) & masks[i];
    flags[i] = differs != 0;
    any |= differs;
  }
  std::memcpy(changed, flags.data(), flags.size());
  return any != 0;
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

using Ends = std::array<bool, kScreenColumns + 2>;  // the columns the cursor may stand in

// The least way to the entry on the row from the row that many lines above,
// whose painting ended at one of the columns: line feeds or VPA, then along
// the row (the columns between written or moved over, CHA, a return); or CUP.
int FromAnotherRow(const Ends& ends, int lines, int row, int entry) {
  int along = std::min(entry, static_cast<int>(CsiCost(entry)));
  for (int d = 0; d < 10; ++d) {
    const int move = d == 0 ? 0 : std::min(d, static_cast<int>(CsiCost(d)));
    if ((entry > d && ends[entry - d]) || (entry + d <= kScreenColumns + 1 && ends[entry + d]))
      along = std::min(along, move);
  }
  return std::min({lines + along, static_cast<int>(CsiCost(row)) + along,
                   static_cast<int>(sequences::CursorPositionCost(row, entry))});
}

// A row painted in one of the painter's orders: the least the ways to its
// inked runs cost, with all rows before, and where the cursor may stand then.
struct Order {
  int cost = -1;  // -1: not this order
  Ends ends{};
};

// Forwards the row is entered at its first run and ends past its last
// change or where its trailing blanks were erased from; backwards it is
// entered at the first run of the stretch at its right end (runs closer
// than kRewriteLimit join a stretch) and ends past its first stretch.
std::array<Order, 2> PaintRow(const std::array<Order, 2>& before, const Run* runs, int count,
                              int lastInk, int lines, int row, bool returns) {
  int stretch = 0;  // the last run of the first stretch
  while (stretch + 1 < count && runs[stretch + 1].start - runs[stretch].end < kRewriteLimit) {
    ++stretch;
  }
  std::array<Order, 2> after;
  for (int column = lastInk + 1; column <= runs[count - 1].end + 1; ++column) {
    after[0].ends[column] = true;
  }
  after[1].ends[runs[stretch].end + 1] = true;
  after[0].ends[1] = after[1].ends[1] = returns;
  int backwards = 0;  // every inked run reached from the right
  for (int i = 0; i < count; ++i) backwards += runs[i].ink ? Backwards(runs, i, count) : 0;
  for (const Order& from : before) {
    if (from.cost < 0) continue;
    auto least = [](Order& order, int cost) {
      order.cost = order.cost < 0 ? cost : std::min(order.cost, cost);
    };
    if (lastInk == 0) {  // no way to count: only blanks to erase or write
      least(after[0], from.cost);
      continue;
    }
    int forwards = from.cost + FromAnotherRow(from.ends, lines, row, runs[0].start);
    for (int i = 1; i < count; ++i) forwards += runs[i].ink ? Forwards(runs, i) : 0;
    least(after[0], forwards);
    for (int i = count - 1; stretch + 1 < count; --i) {
      least(after[1], from.cost + backwards - (runs[i].ink ? Backwards(runs, i, count) : 0) +
                          FromAnotherRow(from.ends, lines, row, runs[i].start));
      if (runs[i].start - runs[i - 1].end >= kRewriteLimit) break;
    }
  }
  if (lastInk == 0) after[0].ends.fill(true);
  return after;
}

}  // namespace

std::size_t PaintTarget::LeastToPaint(const Picture& picture, bool erasing,
                                      std::size_t limit) const {
  std::size_t least = 0;
  std::array<Order, 2> orders;  // at first, the cursor where the picture has it
  orders[0].cost = 0;
  orders[0].ends[static_cast<std::size_t>(picture.cursorColumn)] =
      picture.cursorColumn != kColumnUnknown;
  orders[0].ends[1] = orders[0].ends[1] || picture.lineFeedReturns;
  int lastRow = picture.cursorRow;
  bool foreground = false;  // some changed cell needs another part of the pen
  bool background = false;
  auto counted = [&] {  // the glyphs and the cheaper order's ways so far
    const int ways = orders[1].cost < 0 ? orders[0].cost : std::min(orders[0].cost, orders[1].cost);
    return least + static_cast<std::size_t>(ways);
  };
  for (int row = 1; row <= rows_; ++row) {
    std::array<Run, kScreenColumns> runs;  // of the cells the picture does not show
    int count = 0;
    int lastInk = 0;
    RowFlags changed;
    if (!Changes(row, &picture.At(row, 1), changed.data())) continue;
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!changed[column - 1]) continue;
      if (!erasing || !IsBlank(row, column)) least += GlyphBytes(row, column);
      const Colours colours = ColoursAt(row, column);
      foreground =
          foreground || (!IsBlank(row, column) && colours.foreground != picture.pen.foreground);
      background = background || colours.background != picture.pen.background;
      if (count == 0 || runs[count - 1].end != column - 1)
        runs[count++] = Run{column, column, false};
      runs[count - 1].end = column;
      runs[count - 1].ink = runs[count - 1].ink || !IsBlank(row, column);
      if (!IsBlank(row, column)) lastInk = column;
    }
    if (count == 0) continue;
    // Line feeds only go down.
    const int lines = row >= lastRow ? row - lastRow : kScreenRows;
    orders = PaintRow(orders, runs.data(), count, lastInk, lines, row, picture.lineFeedReturns);
    lastRow = row;
    if (counted() > limit) return counted();
  }
  // One pen change at least, however the cells are reached.
  const std::size_t pen = sequences::PenChangeCost(
      Pen{},
      Pen{static_cast<std::int8_t>(foreground - 1), static_cast<std::int8_t>(background - 1)});
  return counted() + pen;
}

std::size_t PaintTarget::InkBytes() const {
  std::size_t bytes = 0;
  for (int row = 1; row <= rows_; ++row) bytes += inkBytes_[row];
  return bytes;
}

int PaintTarget::BlankToEnd(int row, int column) const {
  int tail = BlankTail(row, column);
  int below = blankBelow_[row];
  if (tail < 0) return -1;
  return below == -2 || below == tail ? tail : -1;
}

}  // namespace lexiphon
