// Row shifts: each pair of a target row and a row on the terminal estimated
// once (rows alike cost alike), only where the changed rows cost more than
// a shift and some of them would gain; every region and distance scored
// from sums along each distance, a region given up at the distance where
// the rows brought in leave no saving above the shifts kept.
#include "console/tty/row_shifts.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <optional>

#include "console/tty/sequences.h"

namespace lexiphon {
namespace {

// What a cursor move to the next changed cells costs, about; closer changes
// are cheaper to join by writing the cells between again.
constexpr std::size_t kMoveEstimate = 4;
// The region, the move to its top and the IL or DL, about.
constexpr std::size_t kShiftEstimate = 12;

using ShownRow = std::array<ShownCell, kScreenColumns>;

// About what painting a row costs over what the terminal shows there: each
// changed cell's glyph, and the cells before it up to the last change or a
// move, whichever is less. An unchanged cell counts when a change follows
// within a move's length; the first change always pays for the move.
std::size_t RowEstimate(const PaintTarget& target, int row, const ShownCell* shown) {
  std::array<std::uint8_t, kScreenColumns + kMoveEstimate> changed{};
  if (!target.Changes(row, shown, changed.data())) return 0;
  RowFlags glyphs;  // a local, so that the sum goes in vector steps
  std::memcpy(glyphs.data(), target.GlyphBytesOf(row), glyphs.size());
  RowFlags paid;  // bytes, so that a vector step takes sixteen cells
  for (int i = 0; i < kScreenColumns; ++i) {
    const std::uint8_t near = changed[i + 1] | changed[i + 2] | changed[i + 3] | changed[i + 4];
    const auto all = static_cast<std::uint8_t>(0 - changed[i]);  // all ones where changed
    paid[i] = static_cast<std::uint8_t>((glyphs[i] & all) | (near & ~all));
  }
  std::size_t first = 0;
  while (first < kMoveEstimate && !changed[first]) ++first;
  unsigned cost = 0;
  for (std::uint8_t bytes : paid) cost += bytes;
  return cost + kMoveEstimate - first;
}

// Each row's first look-alike among the rows before it, itself if none.
template <class Same>
std::array<int, kScreenRows + 1> FirstAlike(int rows, Same same) {
  std::array<int, kScreenRows + 1> first{};
  for (int row = 1; row <= rows; ++row) {
    int earlier = 1;
    while (earlier < row && (first[earlier] != earlier || !same(earlier, row))) ++earlier;
    first[row] = earlier;
  }
  return first;
}

// A row of blanks in the background (-1: nothing known), as a shift brings in.
ShownRow BlankRow(int background) {
  ShownRow blank;
  blank.fill(ShownCell{' ', -1, static_cast<std::int8_t>(background)});
  return blank;
}

struct Estimates {
  // [row][source]: the cost of row `row` when it shows row `source` of the
  // picture.
  std::array<std::array<std::size_t, kScreenRows + 1>, kScreenRows + 1> rows{};
  std::array<int, kScreenRows + 1> alike{};  // rows alike in the target cost alike
};

// Nothing when even all the rows painted where they stand cost no more than
// a shift, or when no changed row would cost less showing another row or a
// blank one: no shift can save anything then. Each pair of rows different
// in the target and on the terminal is estimated once.
std::optional<Estimates> EstimateRows(const PaintTarget& target, const Picture& picture,
                                      const std::vector<std::int8_t>& fills) {
  const int rows = target.Rows();
  auto shown = [&](int row) { return &picture.At(row, 1); };
  std::array<std::size_t, kScreenRows + 1> stays{};
  std::size_t staying = 0;
  for (int row = 1; row <= rows; ++row)
    staying += stays[row] = RowEstimate(target, row, shown(row));
  if (staying <= kShiftEstimate) return std::nullopt;
  Estimates e;
  e.alike = FirstAlike(rows, [&](int a, int b) { return target.SameRow(a, b); });
  const auto shownAlike = FirstAlike(
      rows, [&](int a, int b) { return std::memcmp(shown(a), shown(b), sizeof(ShownRow)) == 0; });
  std::array<bool, kScreenRows + 1> made{};
  auto estimate = [&](int row) {  // the row showing each row of the picture
    const int first = e.alike[row];
    for (int source = 1; !made[first] && source <= rows; ++source) {
      const int firstSource = shownAlike[source];
      e.rows[first][source] = firstSource != source ? e.rows[first][firstSource]
                                                    : RowEstimate(target, first, shown(source));
    }
    made[first] = true;
    e.rows[row] = e.rows[first];
  };
  bool gain = false;
  for (int row = 1; row <= rows && !gain; ++row) {
    if (stays[row] == 0) continue;
    estimate(row);
    gain = *std::min_element(&e.rows[row][1], &e.rows[row][rows + 1]) < stays[row] ||
           std::any_of(fills.begin(), fills.end(), [&](int fill) {
             return RowEstimate(target, row, BlankRow(fill).data()) < stays[row];
           });
  }
  if (!gain) return std::nullopt;
  for (int row = 1; row <= rows; ++row) estimate(row);
  return e;
}

// The best shifts so far, most saving first; of equal savings, the first
// offered.
struct Best {
  std::size_t count;
  std::vector<RowShift> shifts;
  std::vector<long> savings;
  // What a shift must save to be kept.
  long Floor() const { return savings.size() == count ? savings.back() : 0; }
  void Offer(const RowShift& shift, long saving) {
    if (saving <= Floor()) return;
    const auto at = std::upper_bound(savings.begin(), savings.end(), saving, std::greater<>());
    shifts.insert(shifts.begin() + (at - savings.begin()), shift);
    savings.insert(at, saving);
    shifts.resize(std::min(shifts.size(), count));
    savings.resize(shifts.size());
  }
};

// Sums of the estimates over runs of rows, each in O(1): of each row showing
// the one `lines` above it (along a diagonal of the estimates), and of each
// row brought in blank.
struct RowSums {
  RowSums(const Estimates& e, int rows) {
    for (int row = 1; row <= rows; ++row) {
      for (int source = 1; source <= rows; ++source) {
        diagonal[row][source] =
            diagonal[row - 1][source - 1] + static_cast<long>(e.rows[row][source]);
      }
    }
  }
  // The rows brought in blank in the background, or, at -1, showing nothing
  // known.
  void BroughtIn(const PaintTarget& target, const Estimates& e, int background) {
    const ShownRow blank = BlankRow(background);
    for (int row = 1; row <= target.Rows(); ++row) {
      const int first = e.alike[row];
      const long cost = first < row ? Blank(first, first)
                                    : static_cast<long>(RowEstimate(target, row, blank.data()));
      brought[row] = brought[row - 1] + cost;
    }
  }
  long Stay(int first, int last) const { return Moved(0, first, last); }
  long Blank(int first, int last) const { return brought[last] - brought[first - 1]; }
  long Moved(int lines, int first, int last) const {
    return diagonal[last][last - lines] - diagonal[first - 1][first - 1 - lines];
  }

  std::array<long, kScreenRows + 1> brought{};
  // [row][source]: rows up to `row`, each showing the row as far above it.
  std::array<std::array<long, kScreenRows + 1>, kScreenRows + 1> diagonal{};
};

// Every region and distance, scored by what it saves against no shift: the
// rows that move show the rows `lines` away, those brought in are blank.
void ScoreShifts(int rows, int background, const RowSums& sums, Best& best) {
  for (int top = 1; top < rows; ++top) {
    for (int bottom = top + 1; bottom <= rows; ++bottom) {
      const long before = sums.Stay(top, bottom) - static_cast<long>(kShiftEstimate);
      if (before <= best.Floor()) continue;  // no distance can save more
      for (int lines = 1; lines <= bottom - top; ++lines) {
        const long downIn = sums.Blank(top, top + lines - 1);
        const long upIn = sums.Blank(bottom - lines + 1, bottom);
        // The rows brought in cost more the more there are.
        if (before - std::min(downIn, upIn) <= best.Floor()) break;
        const long down = before - sums.Moved(lines, top + lines, bottom) - downIn;
        const long up = before - sums.Moved(-lines, top, bottom - lines) - upIn;
        if (down > best.Floor()) best.Offer({top, bottom, lines, background}, down);
        if (up > best.Floor()) best.Offer({top, bottom, -lines, background}, up);
      }
    }
  }
}

}  // namespace

std::vector<RowShift> PromisingShifts(const PaintTarget& target, const Picture& picture, bool erase,
                                      std::size_t count) {
  const std::vector<std::int8_t> unknown{-1};
  const std::vector<std::int8_t>& fills = erase ? target.Backgrounds() : unknown;
  const std::optional<Estimates> estimates = EstimateRows(target, picture, fills);
  if (!estimates) return {};
  RowSums sums(*estimates, target.Rows());
  Best best{count, {}, {}};
  for (int background : fills) {
    sums.BroughtIn(target, *estimates, background);
    ScoreShifts(target.Rows(), background, sums, best);
  }
  return best.shifts;
}

void SendShift(const RowShift& shift, Picture& picture, bool defaultColours, std::string& out) {
  if (defaultColours && picture.pen != Pen{}) {
    out += "\x1b[0m";
    picture.pen = Pen{};
  } else if (shift.background >= 0) {
    Pen filling{picture.pen.foreground, static_cast<std::int8_t>(shift.background)};
    sequences::AppendPenChange(out, picture.pen, filling);
    picture.pen = filling;
  }
  if (picture.regionTop != shift.top || picture.regionBottom != shift.bottom) {
    sequences::AppendScrollRegion(out, shift.top, shift.bottom);  // homes the cursor
    picture.regionTop = shift.top;
    picture.regionBottom = shift.bottom;
    picture.cursorRow = 1;
  }
  if (picture.cursorRow != shift.top) sequences::AppendCursorPosition(out, shift.top, 1);
  const int lines = std::abs(shift.lines);
  const bool down = shift.lines > 0;
  sequences::AppendCsi(out, lines, down ? sequences::kInsertLines : sequences::kDeleteLines);
  picture.cursorRow = shift.top;
  picture.cursorColumn = kColumnUnknown;

  // The rows that stay in the region move; those brought in are blank.
  const int from = down ? shift.top : shift.top + lines;
  const auto kept = static_cast<std::size_t>(shift.bottom - shift.top + 1 - lines);
  std::memmove(&picture.At(from + shift.lines, 1), &picture.At(from, 1), kept * sizeof(ShownRow));
  const int firstIn = down ? shift.top : shift.bottom - lines + 1;
  std::fill_n(&picture.At(firstIn, 1), lines * kScreenColumns,
              ShownCell{' ', -1, static_cast<std::int8_t>(shift.background)});
}

}  // namespace lexiphon
