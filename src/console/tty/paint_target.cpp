// The target made row by row, each cell packed as a shown cell would hold
// it, so that a row compares with the terminal's in vector steps; and the
// lower bound of a way: the glyphs of the cells it must write (blanks' only
// where none can be erased: those before a glyph in a run of changes, or
// before a later row's glyphs, cost what writing or erasing them least
// does), the least cursor moves to their inked runs in the cheaper of the
// painter's two orders, a row that shows nothing known over the blanks it is
// blanked to first where that pays, and one pen change if any needs it.
#include "console/tty/paint_target.h"

#include <cstring>
#include <type_traits>
#include <utility>

namespace lexiphon {
namespace {

// The bits of a cell's colours in a row's set.
std::uint32_t ColourBits(Colours colours) {
  return 1U << (colours.foreground & 15) | 1U << (16 + (colours.background & 7));
}

struct Run {
  int start;
  int end;
  bool ink;  // more than blanks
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

int MoveCost(int steps) { return static_cast<int>(sequences::StepsCost(steps)); }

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
      const auto first = std::ranges::find(table.glyphs, table.glyphs[byte]) - table.glyphs.begin();
      table.lookalikes[byte] = table.glyphs[byte] == " " ? ' ' : static_cast<std::uint8_t>(first);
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
  MakeCells(row, cursorColumn);
  weighed_[row] = false;
}

void PaintTarget::MakeCells(int row, int cursorColumn) {
  inkBytes_[row] = 0;
  rowColours_[row] = 0;
  // From the right, so that a blank's run goes on to the end of the next cell's.
  for (int column = kScreenColumns, runEnd = kScreenColumns + 1; column >= 1; --column) {
    const int index = CellIndex(row, column);
    const lexiphon::Cell& cell = cells_[index];
    const std::uint8_t lookalike = table_.lookalikes[cell.character];
    const bool blank = lookalike == ' ' && column != cursorColumn;
    glyphBytes_[index] = static_cast<std::uint8_t>(table_.glyphs[cell.character].size());
    inkBytes_[row] += blank ? 0 : glyphBytes_[index];
    packed_[index] = std::bit_cast<std::uint32_t>(
        ShownCell{lookalike, static_cast<std::int8_t>(cell.colours.foreground),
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

// Over a row that shows nothing known every cell is painted: each blank a
// glyph follows is written, or erased and passed over (no EL or ED reaches
// it). Blanked first, each run of blanks on the background needs only a
// move over it, where otherwise it is written, or erased and passed over, or
// at the row's end erased.
const PaintTarget::Weights& PaintTarget::WeightsOf(int row) const {
  if (!weighed_[row]) Weigh(row);
  weighed_[row] = true;
  return weights_[row];
}

void PaintTarget::Weigh(int row) const {
  Weights weights;
  std::array<int, 8> blanks{};
  int passing = 0;  // blanks since the last glyph seen, from the right
  for (int column = kScreenColumns; column >= 1; --column) {
    const bool blank = IsBlank(row, column);
    weights.allBytes += static_cast<int>(GlyphBytes(row, column));
    if (blank) ++blanks[ColoursAt(row, column).background & 7];
    weights.blanks += blank ? 1 : 0;
    if (blank && weights.lastInk > 0) ++passing;
    if (blank && column > 1) continue;
    weights.passedBlanks +=
        std::min(passing, static_cast<int>(sequences::CsiCost(passing)) + MoveCost(passing));
    passing = 0;
    if (blank) continue;
    weights.lastInk = std::max(weights.lastInk, column);
    weights.inkForegrounds |= 1 << (ColoursAt(row, column).foreground & 15);
  }
  const auto most = std::max_element(blanks.begin(), blanks.end());
  weights.blanking = *most == 0 ? -1 : static_cast<int>(most - blanks.begin());
  for (int column = 1; weights.blanking >= 0 && column <= kScreenColumns; ++column) {
    if (!IsBlank(row, column) || ColoursAt(row, column).background != weights.blanking) continue;
    const int end = BlankRunEnd(row, column);
    const int count = end - column;
    const int passed = MoveCost(count);
    weights.blankingSaves +=
        end > kScreenColumns
            ? static_cast<int>(sequences::kEraseLine.size())
            : std::min(count, static_cast<int>(sequences::CsiCost(count)) + passed) - passed;
    column = end - 1;
  }
  weights_[row] = weights;
}

int PaintTarget::BlankFirst(const Picture& picture, int row, Erasing erasing) const {
  if ((!erasing.line && !erasing.characters) || !ShowsNothingKnown(picture, row)) return -1;
  const Weights& weights = WeightsOf(row);
  const bool pays = weights.blankingSaves > static_cast<int>(BlankingCost(erasing));
  return pays ? weights.blanking : -1;
}

std::size_t BlankingCost(Erasing erasing) {
  return erasing.line ? sequences::kEraseLine.size() : sequences::CsiCost(kScreenColumns);
}

bool ShowsNothingKnown(const Picture& picture, int row) {
  const ShownCell* cells = &picture.At(row, 1);
  return std::all_of(cells, cells + kScreenColumns,
                     [](ShownCell cell) { return cell.background < 0; });
}

std::size_t PaintTarget::LeastToPaint(const Picture& picture, Erasing erasing,
                                      std::size_t limit) const {
  const bool erase = erasing.characters;
  std::size_t glyphs = 0;
  int lastRow = picture.cursorRow;  // at first the cursor stands where the picture has it
  std::array<Order, 2> orders{Order{0, picture.cursorColumn, picture.cursorColumn}, Order{}};
  Pen other = picture.pen;  // with the colours of the changed cells that need others
  auto counted = [&] {      // the glyphs and the cheaper order's ways so far
    return glyphs + static_cast<std::size_t>(std::min(orders[0].cost, orders[1].cost));
  };
  // The row over the shown cells: what its glyphs cost at least, and the
  // orders after it; nullopt where it shows every cell already.
  struct RowLeast {
    std::size_t glyphs = 0;
    int lastInk = 0;   // the last changed glyph but a blank
    int blanks = 0;    // the changed blanks
    int trailing = 0;  // of them, those after the last changed glyph
  };
  auto paintRow = [&](int row, const ShownCell* shown,
                      RowLeast& least) -> std::optional<std::array<Order, 2>> {
    RowFlags changed;
    if (!Changes(row, shown, changed.data())) return std::nullopt;
    std::array<Run, kScreenColumns> runs;  // of the cells the picture does not show
    int count = 0;
    std::size_t& rowGlyphs = least.glyphs;
    int& lastInk = least.lastInk;
    int blanks = 0;  // changed blanks since the run's last glyph
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!changed[column - 1]) continue;
      const bool blank = IsBlank(row, column);
      least.blanks += blank ? 1 : 0;
      least.trailing = blank ? least.trailing + 1 : 0;
      const ShownCell cell = std::bit_cast<ShownCell>(packed_[CellIndex(row, column)]);
      if (!erase || !blank) rowGlyphs += GlyphBytes(row, column);
      if (!blank && cell.foreground != picture.pen.foreground) other.foreground = cell.foreground;
      if (cell.background != picture.pen.background) other.background = cell.background;
      if (count == 0 || runs[count - 1].end != column - 1) {
        runs[count++] = Run{column, column, false};
        blanks = 0;
      }
      runs[count - 1].end = column;
      runs[count - 1].ink = runs[count - 1].ink || !blank;
      if (!blank) lastInk = column;
      // Blanks a glyph follows in the run are written, or erased and passed:
      // no EL or ED reaches them.
      if (erase && !blank && blanks > 0) {
        rowGlyphs += std::min<std::size_t>(blanks, sequences::CsiCost(blanks) + MoveCost(blanks));
      }
      blanks = blank ? blanks + 1 : 0;
    }
    const int lines = row >= lastRow ? row - lastRow : kScreenRows;  // line feeds go down
    return PaintRow(orders, runs.data(), count, lastInk, lines, row, picture.lineFeedReturns);
  };
  // What the blanks that change since the last row with glyphs cost, counted
  // once a row with glyphs follows: each such row visited and its blanks
  // erased or written, where no ED may reach them.
  std::size_t blanksBefore = 0;
  for (int row = 1; row <= rows_; ++row) {
    RowLeast least;
    const int background = BlankFirst(picture, row, erasing);
    std::optional<std::array<Order, 2>> after;
    if (background < 0 && ShowsNothingKnown(picture, row)) {
      // Every cell changes: one run, whose glyphs the target weighed.
      const Weights& weights = WeightsOf(row);
      least = {static_cast<std::size_t>(erase ? inkBytes_[row] + weights.passedBlanks
                                              : weights.allBytes),
               weights.lastInk, weights.blanks, kScreenColumns - weights.lastInk};
      if ((weights.inkForegrounds & ~(1 << (picture.pen.foreground & 15))) != 0 ||
          (weights.lastInk > 0 && picture.pen.foreground < 0)) {
        other.foreground = static_cast<std::int8_t>(picture.pen.foreground + 1);
      }
      if ((rowColours_[row] >> 16 & ~(1U << (picture.pen.background & 7))) != 0 ||
          picture.pen.background < 0) {
        other.background = static_cast<std::int8_t>(picture.pen.background + 1);
      }
      const Run run{1, kScreenColumns, weights.lastInk > 0};
      const int lines = row >= lastRow ? row - lastRow : kScreenRows;
      after = PaintRow(orders, &run, 1, weights.lastInk, lines, row, picture.lineFeedReturns);
    } else if (background < 0) {
      after = paintRow(row, &picture.At(row, 1), least);
      if (!after) continue;
    } else {
      // Blanked first, the row is painted over the blanks.
      const ShownRow blanked = Blanks(background);
      after = paintRow(row, blanked.data(), least);
      if (!after) after = {Order{std::min(orders[0].cost, orders[1].cost), 1, kScreenColumns + 1}};
      for (Order& order : *after) {
        order.cost = std::min(order.cost + static_cast<int>(BlankingCost(erasing)), kNever);
      }
      least.lastInk = std::max(least.lastInk, 1);  // the blanking writes like a glyph
    }
    // Blanks after a row's last glyph: erased (EL, ECH) or written, where a
    // row with glyphs follows, which no ED before it may reach.
    if (erase && least.lastInk == 0) {
      blanksBefore += (row != picture.cursorRow ? 1 : 0) + std::min(least.blanks, 3);
    } else if (erase) {
      glyphs += std::exchange(blanksBefore, std::min(least.trailing, 3));
    }
    glyphs += least.glyphs;
    orders = *after;
    lastRow = row;
    if (counted() > limit) return counted();
  }
  return counted() + sequences::PenChangeCost(picture.pen, other);  // one change at least
}

}  // namespace lexiphon
