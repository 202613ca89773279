#include "console/tty/row_shifts.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "console/tty/sequences.h"

namespace lexiphon {
namespace {

// What a cursor move to the next changed cells costs, about; closer changes
// are cheaper to join by writing the cells between again.
constexpr std::size_t kMoveEstimate = 4;
// The region, the move to its top and the IL or DL, about.
constexpr std::size_t kShiftEstimate = 12;

// About what painting a row costs over what the terminal shows there.
template <class ShownAt>
std::size_t RowEstimate(const PaintTarget& target, int row, ShownAt shownAt) {
  std::size_t cost = 0;
  int lastChange = -kScreenColumns;
  for (int column = 1; column <= kScreenColumns; ++column) {
    if (target.Shows(shownAt(column), row, column)) continue;
    std::size_t gap = static_cast<std::size_t>(column - lastChange - 1);
    cost += std::min(gap, kMoveEstimate) + target.Glyph(row, column).size();
    lastChange = column;
  }
  return cost;
}

struct Estimates {
  // [row][source]: the cost of row `row` when it shows row `source` of the
  // picture; source 0: blank rows brought in.
  std::array<std::array<std::size_t, kScreenRows + 1>, kScreenRows + 1> rows{};
  int background = -1;  // of the rows brought in
};

Estimates EstimateRows(const PaintTarget& target, const Picture& picture, int background) {
  Estimates estimates;
  estimates.background = background;
  const ShownCell blank{' ', -1, static_cast<std::int8_t>(background)};
  for (int row = 1; row <= target.Rows(); ++row) {
    for (int source = 1; source <= target.Rows(); ++source) {
      estimates.rows[row][source] = RowEstimate(
          target, row, [&](int column) -> const ShownCell& { return picture.At(source, column); });
    }
    estimates.rows[row][0] =
        RowEstimate(target, row, [&](int) -> const ShownCell& { return blank; });
  }
  return estimates;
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
  std::vector<RowShift> Shifts() const {
    std::vector<RowShift> shifts;
    for (const Scored& s : best_) shifts.push_back(s.shift);
    return shifts;
  }

 private:
  std::size_t count_;
  std::vector<Scored> best_;
};

// Every region and distance, scored by what it saves against no shift.
void ScoreShifts(const Estimates& e, int rows, Best& best) {
  for (int top = 1; top < rows; ++top) {
    for (int bottom = top + 1; bottom <= rows; ++bottom) {
      for (int lines = 1; lines <= bottom - top; ++lines) {
        for (int direction : {1, -1}) {
          long saving = -static_cast<long>(kShiftEstimate);
          for (int row = top; row <= bottom; ++row) {
            int source = row - direction * lines;
            if (source < top || source > bottom) source = 0;
            saving += static_cast<long>(e.rows[row][row]) - static_cast<long>(e.rows[row][source]);
          }
          if (saving > 0) {
            best.Offer(Scored{RowShift{top, bottom, direction * lines, e.background}, saving});
          }
        }
      }
    }
  }
}

}  // namespace

std::vector<RowShift> PromisingShifts(const PaintTarget& target, const Picture& picture, bool erase,
                                      std::size_t count) {
  Best best(count);
  if (erase) {
    std::array<bool, 8> seen{};
    for (int row = 1; row <= target.Rows(); ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        int background = target.ColoursAt(row, column).background & 7;
        if (seen[background]) continue;
        seen[background] = true;
        ScoreShifts(EstimateRows(target, picture, background), target.Rows(), best);
      }
    }
  } else {
    ScoreShifts(EstimateRows(target, picture, -1), target.Rows(), best);
  }
  return best.Shifts();
}

void SendShift(const RowShift& shift, Picture& picture, std::string& out) {
  if (shift.background >= 0) {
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
  int lines = std::abs(shift.lines);
  if (shift.lines > 0) {
    sequences::AppendInsertLines(out, lines);
  } else {
    sequences::AppendDeleteLines(out, lines);
  }
  picture.cursorRow = shift.top;
  picture.cursorColumn = kColumnUnknown;

  const ShownCell blank{' ', -1, static_cast<std::int8_t>(shift.background)};
  auto row = [&](int r) { return picture.cells.begin() + (r - 1) * kScreenColumns; };
  if (shift.lines > 0) {
    std::copy_backward(row(shift.top), row(shift.bottom - lines + 1), row(shift.bottom + 1));
    std::fill(row(shift.top), row(shift.top + lines), blank);
  } else {
    std::copy(row(shift.top + lines), row(shift.bottom + 1), row(shift.top));
    std::fill(row(shift.bottom - lines + 1), row(shift.bottom + 1), blank);
  }
}

}  // namespace lexiphon
