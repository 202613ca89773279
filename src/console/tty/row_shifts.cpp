// Row shifts: each pair of a target row and a shown row estimated once (rows
// alike cost alike), where the changed rows cost more than a shift and some
// would gain; every region and distance scored from sums along diagonals, a
// region passed over where its rows, each at its best shown or brought in,
// save no more than those kept, and given up once the rows brought in do.
#include "console/tty/row_shifts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <utility>

#include "console/tty/sequences.h"

namespace lexiphon {
namespace {

// What a cursor move to the next changed cells costs, about; closer changes
// are cheaper to join by writing the cells between again.
constexpr std::size_t kMoveEstimate = 4;
// The region, the move to its top and the IL or DL, about.
constexpr long kShiftEstimate = 12;

// About what painting a row costs over what the terminal shows there: each
// changed cell's glyph and the cells before it up to the last change or a
// move, whichever is less; before the first change, a move.
long RowEstimate(const PaintTarget& target, int row, const ShownCell* shown) {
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
  return std::accumulate(paid.begin(), paid.end(), 0u) + kMoveEstimate - first;
}

// The same over a row that a shift brings in. Some terminals fill it with
// the current background, others (kitty) with their own: in neither case
// does it show what the program needs there. Where erasing works, the row is
// blanked in one of the frame's backgrounds first (EL, or ECH of the row).
long BroughtInEstimate(const PaintTarget& target, int row, Erasing erasing) {
  auto blank = [&](int background) { return RowEstimate(target, row, Blanks(background).data()); };
  long least = blank(-1);
  if (!erasing.line && !erasing.characters) return least;
  const auto blanking = static_cast<long>(BlankingCost(erasing));
  for (int background : target.Backgrounds()) least = std::min(least, blanking + blank(background));
  return least;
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

// Sums of the estimates over runs of rows, each in O(1): of each row showing
// the one `lines` above it (0: itself), and of each row brought in blank.
struct RowSums {
  // False when painting every row where it stands costs no more than a
  // shift, or no changed row would cost less showing another or a blank
  // one; each pair of rows, alike ones taken as one, is estimated once.
  bool Estimate(const PaintTarget& target, const Picture& picture, Erasing erasing) {
    const int rows = target.Rows();
    auto shown = [&](int row) { return &picture.At(row, 1); };
    std::array<long, kScreenRows + 1> stays{};
    for (int row = 1; row <= rows; ++row) stays[row] = RowEstimate(target, row, shown(row));
    if (std::accumulate(stays.begin(), stays.end(), 0L) <= kShiftEstimate) return false;
    alike = FirstAlike(rows, [&](int a, int b) { return target.SameRow(a, b); });
    const auto shownAlike = FirstAlike(
        rows, [&](int a, int b) { return std::memcmp(shown(a), shown(b), sizeof(ShownRow)) == 0; });
    std::array<std::array<long, kScreenRows + 1>, kScreenRows + 1> costs{};  // [row][source]
    std::array<bool, kScreenRows + 1> made{};
    auto estimate = [&](int row) -> const auto& {  // the row showing each row of the picture
      const int first = alike[row];
      auto& cost = costs[first];
      for (int source = 1; !made[first] && source <= rows; ++source) {
        const int earlier = shownAlike[source];
        cost[source] = earlier < source  ? cost[earlier]
                       : source == first ? stays[first]  // each row over its own, once
                                         : RowEstimate(target, first, shown(source));
      }
      made[first] = true;
      return cost;
    };
    std::array<long, kScreenRows + 1> in;  // each row brought in, once for alike rows
    in.fill(-1);
    auto broughtIn = [&](int row) {
      long& cost = in[alike[row]];
      if (cost < 0) cost = BroughtInEstimate(target, alike[row], erasing);
      return cost;
    };
    bool gain = false;
    for (int row = 1; row <= rows && !gain; ++row) {
      if (stays[row] == 0) continue;
      const auto& cost = estimate(row);
      gain = *std::min_element(cost.begin() + 1, cost.begin() + rows + 1) < stays[row] ||
             broughtIn(row) < stays[row];
    }
    if (!gain) return false;
    for (int row = 1; row <= rows; ++row) {
      const auto& cost = estimate(row);
      long least = broughtIn(row);  // brought in, or showing another row
      for (int source = 1; source <= rows; ++source) {
        diagonal[row][source] = diagonal[row - 1][source - 1] + cost[source];
        if (source != row) least = std::min(least, cost[source]);
      }
      brought[row] = brought[row - 1] + broughtIn(row);
      gains[row] = gains[row - 1] + stays[row] - least;
    }
    return true;
  }
  long Blank(int first, int last) const { return brought[last] - brought[first - 1]; }
  long Moved(int lines, int first, int last) const {
    return diagonal[last][last - lines] - diagonal[first - 1][first - 1 - lines];
  }

  std::array<int, kScreenRows + 1> alike{};  // rows alike in the target cost alike
  std::array<long, kScreenRows + 1> brought{};
  std::array<long, kScreenRows + 1> gains{};  // of each row at its best moved
  // [row][source]: rows up to `row`, each showing the row as far above it.
  std::array<std::array<long, kScreenRows + 1>, kScreenRows + 1> diagonal{};
};

// The best shifts so far, most saving first, of equal savings the first found.
class Best {
 public:
  explicit Best(std::size_t count) : count_(count) {}
  // What a shift must save to be kept: while there is room, anything.
  long Floor() const { return floor_; }
  void Keep(const RowShift& shift, long saving) {
    const auto at = std::ranges::find_if(savings_, [&](long other) { return other < saving; });
    shifts_.insert(shifts_.begin() + (at - savings_.begin()), shift);
    savings_.insert(at, saving);
    shifts_.resize(std::min(shifts_.size(), count_));
    savings_.resize(shifts_.size());
    floor_ = savings_.size() < count_ ? 0 : savings_.back();
  }
  std::vector<RowShift> Shifts() && { return std::move(shifts_); }

 private:
  std::size_t count_;
  std::vector<RowShift> shifts_;
  std::vector<long> savings_;
  long floor_ = 0;
};

// Every region and distance, scored by what it saves against no shift: the
// rows that move show the rows `lines` away, those brought in nothing.
void ScoreShifts(const PaintTarget& target, const RowSums& sums, Best& best) {
  for (int top = 1; top < target.Rows(); ++top) {
    for (int bottom = top + 1; bottom <= target.Rows(); ++bottom) {
      const long before = sums.Moved(0, top, bottom) - kShiftEstimate;
      // No shift of the rows saves more than each row at its best would.
      if (sums.gains[bottom] - sums.gains[top - 1] - kShiftEstimate <= best.Floor()) continue;
      for (int lines = 1; lines <= bottom - top; ++lines) {
        const long downIn = sums.Blank(top, top + lines - 1);
        const long upIn = sums.Blank(bottom - lines + 1, bottom);
        if (before - std::min(downIn, upIn) <= best.Floor()) break;  // more lines bring in more
        const long down = before - sums.Moved(lines, top + lines, bottom) - downIn;
        const long up = before - sums.Moved(-lines, top, bottom - lines) - upIn;
        if (down > best.Floor()) best.Keep({top, bottom, lines}, down);
        if (up > best.Floor()) best.Keep({top, bottom, -lines}, up);
      }
    }
  }
}

}  // namespace

std::vector<RowShift> PromisingShifts(const PaintTarget& target, const Picture& picture,
                                      Erasing erasing, std::size_t count) {
  RowSums sums;
  if (count == 0 || !sums.Estimate(target, picture, erasing)) return {};
  Best best(count);
  ScoreShifts(target, sums, best);
  return std::move(best).Shifts();
}

void SendShift(const RowShift& shift, Picture& picture, bool defaultColours, std::string& out) {
  if (defaultColours && picture.pen != Pen{}) {
    out += "\x1b[0m";
    picture.pen = Pen{};
  }
  const bool region = picture.regionTop != shift.top || picture.regionBottom != shift.bottom;
  if (region) sequences::AppendScrollRegion(out, shift.top, shift.bottom);
  const int cursorRow = region ? 1 : picture.cursorRow;  // a new region homes the cursor
  if (cursorRow != shift.top) sequences::AppendCursorPosition(out, shift.top, 1);
  picture.regionTop = shift.top;
  picture.regionBottom = shift.bottom;
  const bool down = shift.lines > 0;
  const int lines = down ? shift.lines : -shift.lines;
  sequences::AppendCsi(out, lines, down ? sequences::kInsertLines : sequences::kDeleteLines);
  picture.cursorRow = shift.top;
  picture.cursorColumn = kColumnUnknown;

  // The rows that stay in the region move; those brought in show nothing
  // known, or the default colours.
  const int from = down ? shift.top : shift.top + lines;
  const auto kept = static_cast<std::size_t>(shift.bottom - shift.top + 1 - lines);
  std::memmove(&picture.At(from + shift.lines, 1), &picture.At(from, 1), kept * sizeof(ShownRow));
  const int firstIn = down ? shift.top : shift.bottom - lines + 1;
  std::fill_n(&picture.At(firstIn, 1), lines * kScreenColumns, ShownCell{' ', -1, -1});
}

}  // namespace lexiphon
