// A shortest path through the changed rows, top to bottom: nodes are the
// cursor's column and the pen on a row, each step a cursor move, a write or
// an erase. A run of changed glyphs in one colour is one step. Paths that
// pass the limit, or the cheapest erase of the rest of the screen by a
// cursor position, are dropped at once; between rows a path a whole cursor
// position dearer than another with its pen is dropped too. Each row may
// also be painted from its right end back, in one pass of its own. A row
// that shows nothing known (a shift brought it in) is blanked whole first
// where that pays, and painted over the blanks.
#include "console/tty/painter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace lexiphon {
namespace {

using sequences::CsiCost;
using sequences::PenChangeCost;
using Vertical = CursorMove::Vertical;
using Horizontal = CursorMove::Horizontal;
using Kind = PaintStep::Kind;

constexpr int kPastLastColumn = kScreenColumns + 1;
// EL and ED, which the painter prices alike.
constexpr std::size_t kEraseCost = sequences::kEraseLine.size();
static_assert(sequences::kEraseDisplay.size() == kEraseCost);
// No cursor move costs more than a cursor position, CSI 25;80H at most.
constexpr std::size_t kLongestMove = sequences::LongestCursorPosition(kScreenRows, kScreenColumns);
static_assert(kLongestMove == sequences::CursorPositionCost(kScreenRows, kScreenColumns));
// Room for the ways a whole screen's search keeps, so that it rarely grows.
constexpr std::size_t kNodesReserved = 1024;

// The first changed column at or after each column, 0 for none.
using NextChanges = std::array<std::uint8_t, kPastLastColumn + 1>;
void FindChanges(const PaintTarget& target, int row, const ShownCell* shown, NextChanges& next) {
  RowFlags changed;
  if (!target.Changes(row, shown, changed.data())) return;
  for (int column = kScreenColumns; column >= 1; --column) {
    next[column] = static_cast<std::uint8_t>(changed[column - 1] ? column : next[column + 1]);
  }
}

// After a write to the last column the cursor's column is not known.
int Known(int column) { return column > kScreenColumns ? kColumnUnknown : column; }

Pen WithBackground(Pen pen, int background) {
  pen.background = static_cast<std::int8_t>(background);
  return pen;
}

Pen PenOf(Colours colours) {
  return WithBackground(Pen{static_cast<std::int8_t>(colours.foreground)}, colours.background);
}

// The pen that writes the cell: the pen where it fits, else the cell's
// colours, or for a blank only its background.
Pen PenFor(const PaintTarget& target, Pen pen, int row, int column) {
  if (target.Fits(pen, row, column)) return pen;
  const Colours colours = target.ColoursAt(row, column);
  return target.IsBlank(row, column) ? WithBackground(pen, colours.background) : PenOf(colours);
}

// The cheapest way for the cursor between two cells with the pen, on the
// picture's scrolling region: the first of the cheapest in the order tried.
CursorMove Cheapest(const PaintTarget& target, const Picture& picture, CursorSpot from,
                    CursorSpot to, Pen pen) {
  CursorMove best{Vertical::Absolute, Horizontal::None, static_cast<std::int8_t>(to.row),
                  static_cast<std::int8_t>(to.column)};
  best.cost = sequences::CursorPositionCost(to.row, to.column);
  auto consider = [&](Vertical vertical, Horizontal horizontal, std::size_t cost) {
    if (cost >= best.cost) return;
    best.vertical = vertical;
    best.horizontal = horizontal;
    best.cost = cost;
  };
  // The ways along the row from the column where the vertical part leaves the cursor.
  auto along = [&](Vertical vertical, std::size_t cost, int column) {
    const int ahead = to.column - column;
    consider(vertical, Horizontal::Position, cost + CsiCost(to.column));
    if (column != kColumnUnknown) {
      if (ahead < 0) consider(vertical, Horizontal::Backspaces, cost + (column - to.column));
      if (ahead != 0) consider(vertical, Horizontal::Relative, cost + CsiCost(std::abs(ahead)));
      if (ahead >= 0 && ahead <= kRewriteLimit) {
        consider(vertical, Horizontal::Rewrite,
                 cost + target.RewriteCost(pen, to.row, column, to.column));
      }
    }
    if (to.column - 1 <= kRewriteLimit) {
      consider(vertical, Horizontal::Return,
               cost + 1 + target.RewriteCost(pen, to.row, 1, to.column));
    }
  };
  if (from.row == to.row) {
    along(Vertical::None, 0, from.column);
  } else {
    along(Vertical::RowPosition, CsiCost(to.row), from.column);
    // A line feed on the region's last row would scroll the region.
    const int bottom = picture.regionBottom;
    if (to.row > from.row && (bottom == 0 || !(from.row <= bottom && bottom < to.row))) {
      along(Vertical::LineFeeds, static_cast<std::size_t>(to.row - from.row),
            picture.lineFeedReturns ? 1 : from.column);
    }
  }
  return best;
}

class Painter {
 public:
  Painter(const PaintTarget& target, const Picture& start, Erasing erasing, std::size_t limit);
  PaintPlan Solve(std::optional<CursorSpot> cursor);

 private:
  // Where a way stands after its last step, and what it cost to get there.
  struct Node {
    std::size_t cost;
    int parent;
    int row;
    int column;
    Pen pen;
    PaintStep step;  // the one from the parent
  };

  // The way on from the node by the cheapest move to the cell.
  Node MoveTo(const Node& from, int id, int row, int column) const {
    const CursorMove move =
        Cheapest(target_, start_, {from.row, Known(from.column)}, {row, column}, from.pen);
    return Node{from.cost + move.cost, id, row, column, from.pen, {Kind::Move, {}, 0, move}};
  }
  // The way on from the node by a step with its pen, which costs the bytes
  // and any change of pen; a write moves the cursor on.
  static Node Apply(const Node& from, int id, Kind kind, Pen pen, int count, std::size_t bytes) {
    const PaintStep step{kind, pen, static_cast<std::uint8_t>(count), {}};
    const std::size_t cost = from.cost + PenChangeCost(from.pen, pen) + bytes;
    return Node{cost, id, from.row, from.column + (kind == Kind::Write ? count : 0), pen, step};
  }
  int PenIndex(Pen pen) const { return indexes_[(pen.foreground + 1) * 9 + pen.background + 1]; }
  int Add(const Node& node) {
    nodes_.push_back(node);
    return static_cast<int>(nodes_.size()) - 1;
  }
  // Past the limit, or a cursor position past the cheapest way that erased
  // the rest of the screen, a way can never win: the rest only adds.
  bool Useless(std::size_t cost) const {
    return cost > std::min(limit_, leastFinal_ + kLongestMove);
  }
  // The first changed column at or after the column on the row, 0 for none.
  int NextChange(int row, int column) const { return next_[row][column]; }
  void Relax(const Node& node);
  void DropDominatedEnds();
  void PaintRow(int row);
  void PaintRowFrom(int row, const std::vector<int>& entries);
  std::vector<int> Blanked(int row, int background, const std::vector<int>& entries);
  // Changes no further apart than kRewriteLimit, first and last column.
  using Stretches = std::vector<std::pair<int, int>>;
  void PaintRowBackwards(int row, const std::vector<int>& entries);
  std::size_t BackwardsCost(Pen pen, int row, const Stretches& stretches) const;
  void AddBackwards(int id, int row, const Stretches& stretches);
  void Expand(int id);
  void EraseToEnd(Kind kind, const Node& node, int id, int background);
  void Write(const Node& node, int id);
  void Erase(const Node& node, int id);

  const PaintTarget& target_;
  const Picture& start_;
  Erasing erasing_;
  std::size_t limit_;

  std::array<NextChanges, kScreenRows + 2> next_{};
  std::array<bool, kScreenRows + 2> changesBelow_{};
  std::vector<Pen> pens_;
  std::array<std::uint8_t, 17 * 9> indexes_{};  // of the pens, by colours from -1

  std::vector<Node> nodes_;
  std::vector<int> ends_;    // where each way through the rows so far stands
  std::vector<int> finals_;  // ways that erased the rest of the screen
  std::size_t leastFinal_ = kNoPlan;
  std::vector<int> best_;  // the cheapest node per column and pen on the row being painted
};

Painter::Painter(const PaintTarget& target, const Picture& start, Erasing erasing,
                 std::size_t limit)
    : target_(target), start_(start), erasing_(erasing), limit_(limit) {
  for (int row = target_.Rows(); row >= 1; --row) {
    FindChanges(target_, row, &start_.At(row, 1), next_[row]);
    changesBelow_[row] = changesBelow_[row + 1] || next_[row + 1][1] != 0;
  }
  // Every pen a way may hold: each foreground with each background that the
  // frame or the terminal has, the terminal's first.
  auto with = [](std::int8_t first, std::vector<std::int8_t> colours) {
    std::erase(colours, first);
    colours.insert(colours.begin(), first);
    return colours;
  };
  for (std::int8_t foreground : with(start_.pen.foreground, target_.Foregrounds())) {
    for (std::int8_t background : with(start_.pen.background, target_.Backgrounds())) {
      indexes_[(foreground + 1) * 9 + background + 1] = static_cast<std::uint8_t>(pens_.size());
      pens_.push_back(Pen{foreground, background});
    }
  }
}

// A node in the row's table has no children before its column is reached,
// so a cheaper way there takes its place.
void Painter::Relax(const Node& node) {
  if (Useless(node.cost)) return;
  int& best = best_[node.column * pens_.size() + PenIndex(node.pen)];
  if (best < 0) {
    best = Add(node);
  } else if (node.cost < nodes_[best].cost) {
    nodes_[best] = node;
  }
}

PaintPlan Painter::Solve(std::optional<CursorSpot> cursor) {
  nodes_.reserve(kNodesReserved);
  nodes_.push_back(Node{0, -1, start_.cursorRow, start_.cursorColumn, start_.pen, {}});
  ends_ = {0};
  for (int row = 1; row <= target_.Rows(); ++row) {
    if (NextChange(row, 1) != 0) PaintRow(row);
  }
  ends_.insert(ends_.end(), finals_.begin(), finals_.end());
  // The cheapest way through, with the cursor brought to its spot.
  Node last{kNoPlan, -1, 0, 0, {}, {}};
  for (int id : ends_) {
    const Node end = cursor ? MoveTo(nodes_[id], id, cursor->row, cursor->column) : nodes_[id];
    if (end.cost < last.cost) last = end;
  }
  PaintPlan plan{last.cost, {}};
  if (last.step.kind != Kind::Move || last.step.move.cost > 0) plan.steps.push_back(last.step);
  for (int id = last.parent; id > 0; id = nodes_[id].parent) plan.steps.push_back(nodes_[id].step);
  std::reverse(plan.steps.begin(), plan.steps.end());
  return plan;
}

// A way a whole cursor position dearer than another with its pen never
// comes out cheaper: for that, the other can go wherever it goes next.
void Painter::DropDominatedEnds() {
  if (ends_.size() < 2) return;
  std::vector<std::size_t> least(pens_.size(), kNoPlan);
  for (int id : ends_) {
    std::size_t& cost = least[PenIndex(nodes_[id].pen)];
    cost = std::min(cost, nodes_[id].cost);
  }
  std::erase_if(ends_, [&](int id) {
    return nodes_[id].cost >= least[PenIndex(nodes_[id].pen)] + kLongestMove;
  });
}

// Every way so far goes on to the row's first change, and from there along
// the row. A row that shows nothing known (brought in by a shift) may
// instead be blanked whole first and painted over the blanks.
void Painter::PaintRow(int row) {
  DropDominatedEnds();
  const std::vector<int> entries = std::exchange(ends_, {});
  const int background = target_.BlankFirst(start_, row, erasing_);
  if (background < 0) {
    PaintRowFrom(row, entries);
    return;
  }
  NextChanges changes{};
  FindChanges(target_, row, Blanks(background).data(), changes);
  std::swap(next_[row], changes);
  const std::vector<int> blanked = Blanked(row, background, entries);
  if (NextChange(row, 1) == 0) {
    ends_.insert(ends_.end(), blanked.begin(), blanked.end());
  } else {
    PaintRowFrom(row, blanked);
  }
  std::swap(next_[row], changes);
}

void Painter::PaintRowFrom(int row, const std::vector<int>& entries) {
  best_.assign((kPastLastColumn + 1) * pens_.size(), -1);
  const int first = NextChange(row, 1);
  for (int id : entries) Relax(MoveTo(nodes_[id], id, row, first));
  for (std::size_t slot = first * pens_.size(); slot < best_.size(); ++slot) {
    if (best_[slot] >= 0) Expand(best_[slot]);
  }
  PaintRowBackwards(row, entries);
}

// Each way in goes to the row's first column and blanks the row there: EL,
// or where that would reach past the screen, ECH of the whole row.
std::vector<int> Painter::Blanked(int row, int background, const std::vector<int>& entries) {
  std::vector<int> blanked;
  for (int id : entries) {
    const Node at = MoveTo(nodes_[id], id, row, 1);
    if (Useless(at.cost)) continue;
    const int atId = Add(at);
    const Pen pen = WithBackground(at.pen, background);
    const Node erased =
        erasing_.line
            ? Apply(at, atId, Kind::EraseLine, pen, 0, BlankingCost(erasing_))
            : Apply(at, atId, Kind::EraseCharacters, pen, kScreenColumns, BlankingCost(erasing_));
    if (!Useless(erased.cost)) blanked.push_back(Add(erased));
  }
  return blanked;
}

// The row painted from its right end back: each stretch of changes (with
// the few unchanged cells inside written again) left to right, then the
// cursor goes back to the one before. A row entered near its right end, as
// the row above ended, saves the way to its left; the cheapest way in wins.
void Painter::PaintRowBackwards(int row, const std::vector<int>& entries) {
  Stretches stretches;
  for (int column = NextChange(row, 1); column != 0; column = NextChange(row, column + 1)) {
    if (!stretches.empty() && column - stretches.back().second < kRewriteLimit) {
      stretches.back().second = column;
    } else {
      stretches.emplace_back(column, column);
    }
  }
  if (stretches.size() < 2) return;                  // one stretch is painted forwards already
  std::reverse(stretches.begin(), stretches.end());  // walked from the right
  int entry = -1;
  std::size_t least = kNoPlan;
  std::vector<std::size_t> after(pens_.size(), kNoPlan);  // by the pen a way comes in with
  for (int id : entries) {
    std::size_t& rest = after[PenIndex(nodes_[id].pen)];
    if (rest == kNoPlan) rest = BackwardsCost(nodes_[id].pen, row, stretches);
    const std::size_t cost = MoveTo(nodes_[id], id, row, stretches.front().first).cost + rest;
    if (cost < least) std::tie(entry, least) = std::pair(id, cost);
  }
  if (entry >= 0 && !Useless(least)) AddBackwards(entry, row, stretches);
}

// What the way through the stretches costs with the pen, each from its
// first change to its last, in the order given, from the first's start.
std::size_t Painter::BackwardsCost(Pen pen, int row, const Stretches& stretches) const {
  std::size_t cost = 0;
  CursorSpot at{row, stretches.front().first};
  for (auto [first, last] : stretches) {
    cost += Cheapest(target_, start_, at, {row, first}, pen).cost;
    for (int column = first; column <= last; ++column) {
      const Pen was = std::exchange(pen, PenFor(target_, pen, row, column));
      cost += PenChangeCost(was, pen) + target_.GlyphBytes(row, column);
    }
    at = {row, Known(last + 1)};
  }
  return cost;
}

// The same way added step by step, its end one of the row's ends.
void Painter::AddBackwards(int id, int row, const Stretches& stretches) {
  Pen pen = nodes_[id].pen;
  CursorSpot at{nodes_[id].row, Known(nodes_[id].column)};
  for (auto [first, last] : stretches) {
    const CursorMove move = Cheapest(target_, start_, at, {row, first}, pen);
    id = Add(Node{nodes_[id].cost + move.cost, id, row, first, pen, {Kind::Move, {}, 0, move}});
    for (int column = first; column <= last; ++column) {
      const Pen was = std::exchange(pen, PenFor(target_, pen, row, column));
      const std::size_t cost =
          nodes_[id].cost + PenChangeCost(was, pen) + target_.GlyphBytes(row, column);
      id = Add(Node{cost, id, row, column + 1, pen, {Kind::Write, pen, 1, {}}});
    }
    at = {row, Known(last + 1)};
  }
  ends_.push_back(id);
}

void Painter::Expand(int id) {
  const Node node = nodes_[id];
  const int row = node.row;
  const int column = node.column;
  const int change = NextChange(row, column);
  if (erasing_.below && column <= kScreenColumns && (change != 0 || changesBelow_[row])) {
    EraseToEnd(Kind::EraseBelow, node, id, target_.BlankToEnd(row, column));
  }
  if (change == 0) {
    ends_.push_back(id);
    return;
  }
  if (erasing_.line) EraseToEnd(Kind::EraseLine, node, id, target_.BlankTail(row, column));
  if (change > column) {
    Relax(MoveTo(node, id, row, change));
    return;
  }
  Write(node, id);
  if (erasing_.characters && target_.IsBlank(row, column)) Erase(node, id);
}

// The rest of the row or of the screen erased where it is all blank on one
// background (at -1 it is not).
void Painter::EraseToEnd(Kind kind, const Node& node, int id, int background) {
  if (background < 0) return;
  const Node erased = Apply(node, id, kind, WithBackground(node.pen, background), 0, kEraseCost);
  if (Useless(erased.cost)) return;
  if (kind == Kind::EraseBelow) leastFinal_ = std::min(leastFinal_, erased.cost);
  (kind == Kind::EraseBelow ? finals_ : ends_).push_back(Add(erased));
}

// The cell under the cursor changes. A blank is written with the pen if it
// fits, else with its own colours or only its background changed. A glyph
// is written in its own colours, and with it the changed glyphs that follow
// in the same colours: every way goes through them alike.
void Painter::Write(const Node& node, int id) {
  const int row = node.row;
  const int column = node.column;
  const bool blank = target_.IsBlank(row, column);
  const Colours colours = target_.ColoursAt(row, column);
  std::size_t glyphs = target_.GlyphBytes(row, column);
  int end = column + 1;
  while (!blank && end <= kScreenColumns && NextChange(row, end) == end &&
         !target_.IsBlank(row, end) && target_.ColoursAt(row, end) == colours) {
    glyphs += target_.GlyphBytes(row, end++);
  }
  const Pen pen = PenFor(target_, node.pen, row, column);
  Relax(Apply(node, id, Kind::Write, pen, end - column, glyphs));
  if (blank && pen != node.pen) Relax(Apply(node, id, Kind::Write, PenOf(colours), 1, glyphs));
}

// A changed blank starts a run of blanks on one background inside the row:
// erase the run, then move on to the next change.
void Painter::Erase(const Node& node, int id) {
  const int end = target_.BlankRunEnd(node.row, node.column);
  if (end > kScreenColumns && erasing_.line) return;  // erasing the line is cheaper
  const int count = end - node.column;
  const Pen pen = WithBackground(node.pen, target_.ColoursAt(node.row, node.column).background);
  const Node erased = Apply(node, id, Kind::EraseCharacters, pen, count, CsiCost(count));
  if (Useless(erased.cost)) return;
  const int erasedId = Add(erased);
  const int next = NextChange(node.row, end);
  if (next == 0) {
    ends_.push_back(erasedId);
  } else {
    Relax(MoveTo(erased, erasedId, node.row, next));
  }
}

void SendGlyphs(const PaintTarget& target, Picture& picture, int row, int from, int to,
                std::string& out) {
  for (int column = from; column < to; ++column) {
    out += target.Glyph(row, column);
    picture.At(row, column) =
        ShownCell{target.Lookalike(row, column), picture.pen.foreground, picture.pen.background};
  }
}

void SendStep(const PaintStep& step, const PaintTarget& target, Picture& picture,
              std::string& out) {
  if (step.kind == Kind::Move) {
    SendMove(step.move, target, picture, out);
    return;
  }
  sequences::AppendPenChange(out, picture.pen, step.pen);
  picture.pen = step.pen;
  const int row = picture.cursorRow;
  const int column = picture.cursorColumn;
  if (step.kind == Kind::Write) {
    SendGlyphs(target, picture, row, column, column + step.count, out);
    picture.cursorColumn = Known(column + step.count);
    return;
  }
  // The erased cells run on from the cursor: ECH's count, EL's to the end
  // of the row, ED's to the end of the screen.
  int count = kPastLastColumn - column;
  if (step.kind == Kind::EraseCharacters) {
    sequences::AppendCsi(out, step.count, sequences::kEraseCharacters);
    count = step.count;
  } else {
    out += step.kind == Kind::EraseLine ? sequences::kEraseLine : sequences::kEraseDisplay;
  }
  if (step.kind == Kind::EraseBelow) count += (kScreenRows - row) * kScreenColumns;
  std::fill_n(&picture.At(row, column), count, ShownCell{' ', -1, step.pen.background});
}

}  // namespace

PaintPlan PlanPaint(const PaintTarget& target, const Picture& start, Erasing erasing,
                    std::optional<CursorSpot> cursor, std::size_t limit) {
  return Painter(target, start, erasing, limit).Solve(cursor);
}

CursorMove CheapestMove(const PaintTarget& target, const Picture& picture, int row, int column) {
  return Cheapest(target, picture, {picture.cursorRow, picture.cursorColumn}, {row, column},
                  picture.pen);
}

void SendPaint(const PaintPlan& plan, const PaintTarget& target, Picture& picture,
               std::string& out) {
  for (const PaintStep& step : plan.steps) SendStep(step, target, picture, out);
}

void SendMove(const CursorMove& move, const PaintTarget& target, Picture& picture,
              std::string& out) {
  int from = picture.cursorColumn;
  const int to = move.toColumn;
  if (move.vertical == Vertical::LineFeeds) {
    out.append(static_cast<std::size_t>(move.toRow - picture.cursorRow), '\n');
    if (picture.lineFeedReturns) from = 1;
  } else if (move.vertical == Vertical::RowPosition) {
    sequences::AppendCsi(out, move.toRow, sequences::kRowPosition);
  } else if (move.vertical == Vertical::Absolute) {
    sequences::AppendCursorPosition(out, move.toRow, to);
  }
  picture.cursorRow = move.toRow;
  if (move.horizontal == Horizontal::Return) {
    out.push_back('\r');
    from = 1;
  }
  if (move.horizontal == Horizontal::Position) {
    sequences::AppendCsi(out, to, sequences::kColumnPosition);
  } else if (move.horizontal == Horizontal::Relative) {
    sequences::AppendCsi(out, std::abs(to - from),
                         to > from ? sequences::kForward : sequences::kBackward);
  } else if (move.horizontal == Horizontal::Backspaces) {
    out.append(static_cast<std::size_t>(from - to), '\b');
  } else if (move.horizontal == Horizontal::Rewrite || move.horizontal == Horizontal::Return) {
    SendGlyphs(target, picture, move.toRow, from, to, out);
  }
  picture.cursorColumn = to;
}

}  // namespace lexiphon
