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
  unsigned cost = 0;
  for (std::uint8_t bytes : paid) cost += bytes;
  std::size_t first = 0;
  while (first < kMoveEstimate && !changed[first]) ++first;
  return cost + kMoveEstimate - first;
}

// Each row's first look-alike among the rows before it, itself if none.
template <class Same>
std::array<int, kScreenRows + 1> FirstAlike(int rows, Same same) {
  std::array<int, kScreenRows + 1> first{};
  for (int row = 1; row <= rows; ++row) {
    first[row] = row;
    for (int earlier = 1; earlier < row && first[row] == row; ++earlier) {
      if (first[earlier] == earlier && same(earlier, row)) first[row] = earlier;
    }
  }
  return first;
}

struct Estimates {
  // [row][source]: the cost of row `row` when it shows row `source` of the
  // picture; source 0: blank rows brought in.
  std::array<std::array<std::size_t, kScreenRows + 1>, kScreenRows + 1> rows{};
  int background = -1;                       // of the rows brought in
  std::array<int, kScreenRows + 1> alike{};  // rows alike in the target cost alike
};

// A row of blanks in the background (-1: nothing known), as a shift brings in.
ShownRow BlankRow(int background) {
  ShownRow blank;
  blank.fill(ShownCell{' ', -1, static_cast<std::int8_t>(background)});
  return blank;
}

// Nothing when even all the rows painted where they stand cost no more than
// a shift: no shift can save anything. Nothing either where no changed row
// would cost less showing another row or a blank one: every shift then
// loses. Rows alike, in the target or on the terminal, cost alike: each pair
// of different rows is estimated once.
std::optional<Estimates> EstimateRows(const PaintTarget& target, const Picture& picture,
                                      const std::vector<std::int8_t>& fills) {
  auto shown = [&](int row) { return &picture.At(row, 1); };
  std::array<std::size_t, kScreenRows + 1> stays{};
  std::size_t staying = 0;
  for (int row = 1; row <= target.Rows(); ++row) {
    staying += stays[row] = RowEstimate(target, row, shown(row));
  }
  if (staying <= kShiftEstimate) return std::nullopt;
  Estimates e;
  e.alike = FirstAlike(target.Rows(), [&](int a, int b) { return target.SameRow(a, b); });
  const auto shownAlike = FirstAlike(target.Rows(), [&](int a, int b) {
    return std::memcmp(shown(a), shown(b), sizeof(ShownRow)) == 0;
  });
  std::array<bool, kScreenRows + 1> made{};
  auto estimate = [&](int row) {  // the row showing each row of the picture
    const int first = e.alike[row];
    for (int source = 1; !made[first] && source <= target.Rows(); ++source) {
      const int firstSource = shownAlike[source];
      e.rows[first][source] = firstSource != source ? e.rows[first][firstSource]
                                                    : RowEstimate(target, first, shown(source));
    }
    made[first] = true;
    e.rows[row] = e.rows[first];
  };
  auto gains = [&](int row) {
    estimate(row);
    for (int source = 1; source <= target.Rows(); ++source) {
      if (e.rows[row][source] < stays[row]) return true;
    }
    return std::any_of(fills.begin(), fills.end(), [&](int fill) {
      return RowEstimate(target, row, BlankRow(fill).data()) < stays[row];
    });
  };
  bool gain = false;
  for (int row = 1; row <= target.Rows() && !gain; ++row) gain = stays[row] > 0 && gains(row);
  if (!gain) return std::nullopt;
  for (int row = 1; row <= target.Rows(); ++row) estimate(row);
  return e;
}

// The rows a shift brings in: blank in the background, or, at -1, showing
// nothing known.
void EstimateBroughtIn(const PaintTarget& target, int background, Estimates& e) {
  e.background = background;
  const ShownRow blank = BlankRow(background);
  for (int row = 1; row <= target.Rows(); ++row) {
    const int first = e.alike[row];
    e.rows[row][0] = first < row ? e.rows[first][0] : RowEstimate(target, row, blank.data());
  }
}

struct Scored {
  RowShift shift;
  long saving;
};

// The best shifts so far, most saving first.
class Best {
 public:
  explicit Best(std::size_t count) : count_(count) {}
  void Offer(const Scored& candidate) {
    if (best_.size() == count_ && best_.back().saving >= candidate.saving) return;
    auto at = std::find_if(best_.begin(), best_.end(),
                           [&](const Scored& s) { return s.saving < candidate.saving; });
    best_.insert(at, candidate);
    if (best_.size() > count_) best_.pop_back();
  }
  // What a shift must save to be kept.
  long Floor() const { return best_.size() == count_ ? best_.back().saving : 0; }
  std::vector<RowShift> Shifts() const {
    std::vector<RowShift> shifts;
    for (const Scored& s : best_) shifts.push_back(s.shift);
    return shifts;
  }

 private:
  std::size_t count_;
  std::vector<Scored> best_;
};

// Sums of the estimates over runs of rows, each in O(1) once built: of each
// row where it stands, of each row showing the one `lines` rows away, and of
// each row brought in blank in the background of the estimates.
struct RowSums {
  RowSums(const Estimates& e, int rows) {
    for (int row = 1; row <= rows; ++row) {
      stay_[row] = stay_[row - 1] + static_cast<long>(e.rows[row][row]);
      for (int lines = row - rows; lines <= row - 1; ++lines) {
        moved_[row][Shift(lines)] = static_cast<long>(e.rows[row][row - lines]);
      }
      for (std::size_t at = 0; at < moved_[row].size(); ++at)
        moved_[row][at] += moved_[row - 1][at];
    }
  }
  void BroughtIn(const Estimates& e, int rows) {
    for (int row = 1; row <= rows; ++row)
      blank_[row] = blank_[row - 1] + static_cast<long>(e.rows[row][0]);
  }
  long Stay(int first, int last) const { return stay_[last] - stay_[first - 1]; }
  long Blank(int first, int last) const { return blank_[last] - blank_[first - 1]; }
  long Moved(int lines, int first, int last) const {
    return moved_[last][Shift(lines)] - moved_[first - 1][Shift(lines)];
  }
  static std::size_t Shift(int lines) { return static_cast<std::size_t>(lines + kScreenRows); }
  std::array<long, kScreenRows + 1> stay_{};
  std::array<long, kScreenRows + 1> blank_{};
  std::array<std::array<long, 2 * kScreenRows + 1>, kScreenRows + 1> moved_{};
};

// Every region and distance, scored by what it saves against no shift: the
// rows that move show the rows `lines` away, those brought in are blank.
void ScoreShifts(const Estimates& e, int rows, const RowSums& sums, Best& best) {
  for (int top = 1; top < rows; ++top) {
    for (int bottom = top + 1; bottom <= rows; ++bottom) {
      const long before = sums.Stay(top, bottom) - static_cast<long>(kShiftEstimate);
      if (before <= best.Floor()) continue;  // no distance can save more
      for (int lines = 1; lines <= bottom - top; ++lines) {
        // The rows brought in cost more the more there are.
        if (before - sums.Blank(top, top + lines - 1) <= best.Floor() &&
            before - sums.Blank(bottom - lines + 1, bottom) <= best.Floor()) {
          break;
        }
        long down =
            before - sums.Moved(lines, top + lines, bottom) - sums.Blank(top, top + lines - 1);
        long up = before - sums.Moved(-lines, top, bottom - lines) -
                  sums.Blank(bottom - lines + 1, bottom);
        if (down > 0) best.Offer(Scored{RowShift{top, bottom, lines, e.background}, down});
        if (up > 0) best.Offer(Scored{RowShift{top, bottom, -lines, e.background}, up});
      }
    }
  }
}

}  // namespace

std::vector<RowShift> PromisingShifts(const PaintTarget& target, const Picture& picture, bool erase,
                                      std::size_t count) {
  Best best(count);
  const std::vector<std::int8_t> unknown{-1};
  const std::vector<std::int8_t>& fills = erase ? target.Backgrounds() : unknown;
  std::optional<Estimates> estimates = EstimateRows(target, picture, fills);
  if (!estimates) return {};
  RowSums sums(*estimates, target.Rows());
  for (int background : fills) {
    EstimateBroughtIn(target, background, *estimates);
    sums.BroughtIn(*estimates, target.Rows());
    ScoreShifts(*estimates, target.Rows(), sums, best);
  }
  return best.Shifts();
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
    sequences::AppendScrollRegion(out, shift.top, shift.bottom);
    picture.regionTop = shift.top;
    picture.regionBottom = shift.bottom;
    picture.cursorRow = 1;
    picture.cursorColumn = 1;
  }
  if (picture.cursorRow != shift.top) sequences::AppendCursorPosition(out, shift.top, 1);
  const int lines = std::abs(shift.lines);
  const bool down = shift.lines > 0;
  sequences::AppendCsi(out, lines, down ? sequences::kInsertLines : sequences::kDeleteLines);
  picture.cursorRow = shift.top;
  picture.cursorColumn = kColumnUnknown;

  const ShownCell blank{' ', -1, static_cast<std::int8_t>(shift.background)};
  auto row = [&](int r) { return picture.cells.begin() + (r - 1) * kScreenColumns; };
  if (down) {
    std::copy_backward(row(shift.top), row(shift.bottom - lines + 1), row(shift.bottom + 1));
  } else {
    std::copy(row(shift.top + lines), row(shift.bottom + 1), row(shift.top));
  }
  const int firstIn = down ? shift.top : shift.bottom - lines + 1;
  std::fill(row(firstIn), row(firstIn + lines), blank);
}

}  // namespace lexiphon
