// A shortest path through the changed rows, top to bottom: nodes are the
// cursor's column and the pen on a row, each step a cursor move, a write or
// an erase. A run of changed glyphs in one colour is one step. Paths that
// pass the limit, or the cheapest erase of the rest of the screen by a
// cursor position, are dropped at once; between rows a path a whole cursor
// position dearer than another with its pen is dropped too. Each row may
// also be painted from its right end back, in one pass of its own.
#include "console/tty/painter.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace lexiphon {
namespace {

using sequences::CsiCost;
using sequences::PenChangeCost;
using Vertical = CursorMove::Vertical;
using Horizontal = CursorMove::Horizontal;

constexpr int kPastLastColumn = kScreenColumns + 1;
constexpr std::size_t kEraseCost = 3;    // EL and ED
constexpr std::size_t kLongestMove = 8;  // CSI 25;80H
// Room for the ways a whole screen's search keeps, so that it rarely grows.
constexpr std::size_t kNodesReserved = 1024;

// After a write to the last column the cursor's column is not known.
int Known(int column) { return column > kScreenColumns ? kColumnUnknown : column; }

Pen WithBackground(Pen pen, int background) {
  return Pen{pen.foreground, static_cast<std::int8_t>(background)};
}

Pen PenOf(Colours colours) {
  return Pen{static_cast<std::int8_t>(colours.foreground),
             static_cast<std::int8_t>(colours.background)};
}

// Where the terminal's cursor may go and what that costs, on the picture's
// scrolling region.
class Moves {
 public:
  Moves(const PaintTarget& target, const Picture& picture) : target_(target), picture_(picture) {}

  CursorMove Cheapest(int fromRow, int fromColumn, int toRow, int toColumn, Pen pen) const {
    CursorMove best;
    best.vertical = Vertical::Absolute;
    best.cost = sequences::CursorPositionCost(toRow, toColumn);
    auto consider = [&](Vertical vertical, std::size_t verticalCost) {
      bool returns = vertical == Vertical::LineFeeds && picture_.lineFeedReturns;
      CursorMove move = Along(toRow, returns ? 1 : fromColumn, toColumn, pen);
      move.vertical = vertical;
      move.cost += verticalCost;
      if (move.cost < best.cost) best = move;
    };
    if (fromRow == toRow) {
      consider(Vertical::None, 0);
    } else {
      consider(Vertical::RowPosition, CsiCost(toRow));
      // A line feed on the region's last row would scroll the region.
      const int bottom = picture_.regionBottom;
      if (toRow > fromRow && (bottom == 0 || !(fromRow <= bottom && bottom < toRow))) {
        consider(Vertical::LineFeeds, static_cast<std::size_t>(toRow - fromRow));
      }
    }
    best.toRow = toRow;
    best.toColumn = toColumn;
    return best;
  }

 private:
  // The cheapest way along one row.
  CursorMove Along(int row, int from, int to, Pen pen) const {
    CursorMove best;
    best.horizontal = Horizontal::ColumnPosition;
    best.cost = CsiCost(to);
    auto consider = [&](Horizontal horizontal, std::size_t cost) {
      if (cost < best.cost) {
        best.horizontal = horizontal;
        best.cost = cost;
      }
    };
    if (from != kColumnUnknown) {
      if (to == from) consider(Horizontal::None, 0);
      if (to > from) {
        consider(Horizontal::Forward, CsiCost(to - from));
        if (to - from <= kRewriteLimit)
          consider(Horizontal::Rewrite, target_.RewriteCost(pen, row, from, to));
      }
      if (to < from) {
        consider(Horizontal::Backspaces, static_cast<std::size_t>(from - to));
        consider(Horizontal::Backward, CsiCost(from - to));
      }
    }
    if (to == 1) {
      consider(Horizontal::Return, 1);
    } else if (to - 1 <= kRewriteLimit) {
      consider(Horizontal::ReturnRewrite, 1 + target_.RewriteCost(pen, row, 1, to));
    }
    return best;
  }

  const PaintTarget& target_;
  const Picture& picture_;
};

class Painter {
 public:
  Painter(const PaintTarget& target, const Picture& start, Erasing erasing,
          std::optional<CursorSpot> cursor, std::size_t limit)
      : target_(target),
        start_(start),
        erasing_(erasing),
        cursor_(cursor),
        moves_(target, start),
        limit_(limit) {
    FindChanges();
    CollectPens();
  }

  PaintPlan Solve();

 private:
  struct Node {
    std::uint32_t cost;
    std::int32_t parent;
    PaintStep step;
    std::int8_t row;
    std::int8_t column;
    std::uint8_t pen;  // index into pens_
  };
  static Node MakeNode(std::size_t cost, int parent, const PaintStep& step, int row, int column,
                       int pen) {
    return Node{static_cast<std::uint32_t>(cost),
                parent,
                step,
                static_cast<std::int8_t>(row),
                static_cast<std::int8_t>(column),
                static_cast<std::uint8_t>(pen)};
  }

  Node& Nodes(int id) { return nodes_[static_cast<std::size_t>(id)]; }
  Pen Pens(int index) const { return pens_[static_cast<std::size_t>(index)]; }
  void FindChanges();
  void CollectPens();
  int PenIndex(Pen pen) const;
  void PaintRow(int row);
  void DropDominatedEnds();
  void PaintRowBackwards(int row, const std::vector<int>& entries);
  std::size_t Backwards(int row, int entry, bool record);
  void Expand(int id);
  void Write(const Node& node, int id);
  void Erase(const Node& node, int id);
  void EraseToEnd(PaintStep::Kind kind, const Node& node, int id, int background,
                  std::vector<int>& into);
  int Add(const Node& node);
  void Relax(int column, int pen, std::size_t cost, int parent, const PaintStep& step);
  // A way that costs more than the limit, or a cursor position more than
  // the cheapest that erased the rest of the screen, can never win: the
  // rest of the way only adds to its cost.
  bool Useless(std::size_t cost) const {
    return cost > std::min(limit_, leastFinal_ + kLongestMove);
  }
  static PaintStep MoveStep(const CursorMove& move) {
    return PaintStep{PaintStep::Kind::Move, {}, 0, move};
  }
  static PaintStep Step(PaintStep::Kind kind, Pen pen, int count = 0) {
    return PaintStep{kind, pen, static_cast<std::uint8_t>(count), {}};
  }
  // The first changed column at or after the column on the row, 0 for none.
  int NextChange(int row, int column) const { return next_[row][column]; }

  const PaintTarget& target_;
  const Picture& start_;
  Erasing erasing_;
  std::optional<CursorSpot> cursor_;
  Moves moves_;
  std::size_t limit_;

  std::array<std::array<std::uint8_t, kPastLastColumn + 1>, kScreenRows + 1> next_{};
  std::array<bool, kScreenRows + 2> changesBelow_{};
  std::vector<Pen> pens_;
  std::array<std::uint8_t, 17 * 9> indexes_{};  // of the pens, by colours from -1

  std::vector<Node> nodes_;
  std::vector<int> ends_;    // where each way through the rows so far stands
  std::vector<int> finals_;  // ways that erased the rest of the screen
  std::size_t leastFinal_ = kNoPlan;
  std::vector<int> best_;  // the cheapest node per column and pen on the row being painted
  int row_ = 0;
  // The row's stretches of changes, from the right, for painting it backwards.
  std::vector<std::pair<int, int>> stretches_;
};

void Painter::FindChanges() {
  for (int row = target_.Rows(); row >= 1; --row) {
    RowFlags changed;
    if (target_.Changes(row, &start_.At(row, 1), changed.data())) {
      int next = 0;
      for (int column = kScreenColumns; column >= 1; --column) {
        if (changed[column - 1]) next = column;
        next_[row][column] = static_cast<std::uint8_t>(next);
      }
    }
    changesBelow_[row] = changesBelow_[row + 1] || (row < target_.Rows() && next_[row + 1][1] != 0);
  }
}

// Every pen a way may hold: each foreground with each background that the
// frame or the terminal has.
void Painter::CollectPens() {
  auto with = [](std::int8_t first, std::vector<std::int8_t> colours) {
    std::erase(colours, first);
    colours.insert(colours.begin(), first);
    return colours;
  };
  for (std::int8_t foreground : with(start_.pen.foreground, target_.Foregrounds())) {
    for (std::int8_t background : with(start_.pen.background, target_.Backgrounds())) {
      indexes_[static_cast<std::size_t>((foreground + 1) * 9 + background + 1)] =
          static_cast<std::uint8_t>(pens_.size());
      pens_.push_back(Pen{foreground, background});
    }
  }
}

int Painter::PenIndex(Pen pen) const {
  return indexes_[static_cast<std::size_t>((pen.foreground + 1) * 9 + pen.background + 1)];
}

int Painter::Add(const Node& node) {
  nodes_.push_back(node);
  return static_cast<int>(nodes_.size()) - 1;
}

// A node in the row's table has no children before its column is reached,
// so a cheaper way there takes its place.
void Painter::Relax(int column, int pen, std::size_t cost, int parent, const PaintStep& step) {
  if (Useless(cost)) return;
  int& best = best_[static_cast<std::size_t>(column * static_cast<int>(pens_.size()) + pen)];
  if (best >= 0 && cost >= Nodes(best).cost) return;
  const Node node = MakeNode(cost, parent, step, row_, column, pen);
  if (best < 0) {
    best = Add(node);
  } else {
    Nodes(best) = node;
  }
}

PaintPlan Painter::Solve() {
  nodes_.reserve(kNodesReserved);
  nodes_.push_back(
      MakeNode(0, -1, {}, start_.cursorRow, start_.cursorColumn, PenIndex(start_.pen)));
  ends_ = {0};
  for (int row = 1; row <= target_.Rows(); ++row) {
    if (NextChange(row, 1) != 0) PaintRow(row);
  }
  ends_.insert(ends_.end(), finals_.begin(), finals_.end());
  int best = -1;
  std::size_t bestCost = 0;
  CursorMove bestMove;
  for (int id : ends_) {
    const Node& node = Nodes(id);
    const CursorMove move = cursor_ ? moves_.Cheapest(node.row, Known(node.column), cursor_->row,
                                                      cursor_->column, Pens(node.pen))
                                    : CursorMove{};
    if (best < 0 || node.cost + move.cost < bestCost) {
      best = id;
      bestCost = node.cost + move.cost;
      bestMove = move;
    }
  }
  PaintPlan plan;
  plan.cost = best < 0 ? kNoPlan : bestCost;
  if (best < 0) return plan;
  for (int id = best; Nodes(id).parent >= 0; id = Nodes(id).parent) {
    plan.steps.push_back(Nodes(id).step);
  }
  std::reverse(plan.steps.begin(), plan.steps.end());
  if (cursor_ && bestMove.cost > 0) plan.steps.push_back(MoveStep(bestMove));
  return plan;
}

// A way through the rows so far that costs a whole cursor position more
// than another with the same pen can never come out cheaper: the other may
// go anywhere the first goes next for that.
void Painter::DropDominatedEnds() {
  if (ends_.size() < 2) return;
  std::array<std::uint32_t, 256> least;
  least.fill(UINT32_MAX);
  for (int id : ends_) {
    const Node& end = Nodes(id);
    least[end.pen] = std::min(least[end.pen], end.cost);
  }
  std::erase_if(ends_, [&](int id) {
    const Node& end = Nodes(id);
    return end.cost >= least[end.pen] + kLongestMove;
  });
}

// Every way so far goes on to the row's first change, and from there along
// the row.
void Painter::PaintRow(int row) {
  DropDominatedEnds();
  row_ = row;
  best_.assign(static_cast<std::size_t>((kPastLastColumn + 1) * static_cast<int>(pens_.size())),
               -1);
  int first = NextChange(row, 1);
  for (int id : ends_) {
    const Node& end = Nodes(id);
    CursorMove move = moves_.Cheapest(end.row, Known(end.column), row, first, Pens(end.pen));
    Relax(first, end.pen, end.cost + move.cost, id, MoveStep(move));
  }
  const std::vector<int> entries = std::move(ends_);
  ends_.clear();
  for (int column = first; column <= kPastLastColumn; ++column) {
    for (std::size_t pen = 0; pen < pens_.size(); ++pen) {
      int id = best_[static_cast<std::size_t>(column) * pens_.size() + pen];
      if (id >= 0) Expand(id);
    }
  }
  PaintRowBackwards(row, entries);
}

// The row painted from its right end to its left: each stretch of changes
// (with the few unchanged cells inside it written again) left to right as
// ever, then the cursor goes back to the stretch before. A row entered near
// its right end, where the row above ended, saves the way to its left end;
// the cheapest way in is taken.
void Painter::PaintRowBackwards(int row, const std::vector<int>& entries) {
  stretches_.clear();
  for (int column = NextChange(row, 1); column != 0;) {
    int end = column;
    while (end < kScreenColumns && NextChange(row, end + 1) != 0 &&
           NextChange(row, end + 1) - end < kRewriteLimit) {
      end = NextChange(row, end + 1);
    }
    stretches_.emplace(stretches_.begin(), column, end);
    column = end < kScreenColumns ? NextChange(row, end + 1) : 0;
  }
  if (stretches_.size() < 2) return;  // one stretch is painted forwards already
  int entry = -1;
  std::size_t least = kNoPlan;
  for (int id : entries) {
    const std::size_t cost = Backwards(row, id, false);
    if (cost < least) std::tie(entry, least) = std::pair(id, cost);
  }
  if (!Useless(least)) Backwards(row, entry, true);
}

// What painting the row backwards costs from the entry; with record, the
// way is added as nodes and its end becomes one of the row's ends.
std::size_t Painter::Backwards(int row, int entry, bool record) {
  std::size_t cost = Nodes(entry).cost;
  int parent = entry;
  int column = Known(Nodes(entry).column);
  int fromRow = Nodes(entry).row;
  Pen pen = Pens(Nodes(entry).pen);
  auto step = [&](std::size_t added, const PaintStep& what, int at) {
    cost += added;
    if (record) parent = Add(MakeNode(cost, parent, what, row, at, PenIndex(pen)));
  };
  for (auto [first, last] : stretches_) {
    CursorMove move = moves_.Cheapest(fromRow, column, row, first, pen);
    step(move.cost, MoveStep(move), first);
    for (int at = first; at <= last; ++at) {
      Pen with = pen;
      if (!target_.Fits(pen, row, at)) {
        Colours colours = target_.ColoursAt(row, at);
        with = target_.IsBlank(row, at) ? WithBackground(pen, colours.background) : PenOf(colours);
      }
      std::size_t added = PenChangeCost(pen, with) + target_.GlyphBytes(row, at);
      pen = with;
      step(added, Step(PaintStep::Kind::Write, with, 1), at + 1);
    }
    fromRow = row;
    column = Known(last + 1);
  }
  if (record) ends_.push_back(parent);
  return cost;
}

void Painter::Expand(int id) {
  const Node node = Nodes(id);
  const Pen pen = Pens(node.pen);
  const int row = node.row;
  const int column = node.column;
  const int change = column <= kScreenColumns ? NextChange(row, column) : 0;
  if (erasing_.below && column <= kScreenColumns && (change != 0 || changesBelow_[row])) {
    EraseToEnd(PaintStep::Kind::EraseBelow, node, id, target_.BlankToEnd(row, column), finals_);
  }
  if (change == 0) {
    ends_.push_back(id);
    return;
  }
  if (erasing_.line) {
    EraseToEnd(PaintStep::Kind::EraseLine, node, id, target_.BlankTail(row, column), ends_);
  }
  if (change > column) {
    CursorMove move = moves_.Cheapest(row, column, row, change, pen);
    Relax(change, node.pen, node.cost + move.cost, id, MoveStep(move));
    return;
  }
  Write(node, id);
  if (erasing_.characters && target_.IsBlank(row, column)) Erase(node, id);
}

// The rest of the row or of the screen erased where it is all blank on one
// background (at -1 it is not).
void Painter::EraseToEnd(PaintStep::Kind kind, const Node& node, int id, int background,
                         std::vector<int>& into) {
  if (background < 0) return;
  const Pen erasing = WithBackground(Pens(node.pen), background);
  const std::size_t cost = node.cost + PenChangeCost(Pens(node.pen), erasing) + kEraseCost;
  if (Useless(cost)) return;
  if (kind == PaintStep::Kind::EraseBelow) leastFinal_ = std::min(leastFinal_, cost);
  into.push_back(
      Add(MakeNode(cost, id, Step(kind, erasing), node.row, node.column, PenIndex(erasing))));
}

// The cell under the cursor changes. A blank is written with the pen if it
// fits, else with its own colours or only its background changed. A glyph
// is written in its own colours, and with it the changed glyphs that follow
// in the same colours: every way goes through them alike.
void Painter::Write(const Node& node, int id) {
  const Pen pen = Pens(node.pen);
  const int row = node.row;
  const int column = node.column;
  auto write = [&](Pen with, int to, std::size_t glyphs) {
    Relax(to, PenIndex(with), node.cost + PenChangeCost(pen, with) + glyphs, id,
          Step(PaintStep::Kind::Write, with, to - column));
  };
  const Colours colours = target_.ColoursAt(row, column);
  if (!target_.IsBlank(row, column)) {
    int end = column;
    std::size_t glyphs = 0;
    do {
      glyphs += target_.GlyphBytes(row, end++);
    } while (end <= kScreenColumns && NextChange(row, end) == end && !target_.IsBlank(row, end) &&
             target_.ColoursAt(row, end) == colours);
    write(PenOf(colours), end, glyphs);
    return;
  }
  const std::size_t glyph = target_.GlyphBytes(row, column);
  if (target_.Fits(pen, row, column)) {
    write(pen, column + 1, glyph);
    return;
  }
  write(PenOf(colours), column + 1, glyph);
  write(WithBackground(pen, colours.background), column + 1, glyph);
}

// A changed blank starts a run of blanks on one background inside the row:
// erase the run, then move on to the next change.
void Painter::Erase(const Node& node, int id) {
  const Pen pen = Pens(node.pen);
  const int row = node.row;
  const int column = node.column;
  const int end = target_.BlankRunEnd(row, column);
  if (end > kScreenColumns && erasing_.line) return;  // erasing the line is cheaper
  Pen erasing = WithBackground(pen, target_.ColoursAt(row, column).background);
  const int erasingIndex = PenIndex(erasing);
  const int count = end - column;
  std::size_t cost = node.cost + PenChangeCost(pen, erasing) + CsiCost(count);
  if (Useless(cost)) return;
  int erased = Add(MakeNode(cost, id, Step(PaintStep::Kind::EraseCharacters, erasing, count), row,
                            column, erasingIndex));
  int next = NextChange(row, end);
  if (next == 0) {
    ends_.push_back(erased);
    return;
  }
  CursorMove move = moves_.Cheapest(row, column, row, next, erasing);
  Relax(next, erasingIndex, cost + move.cost, erased, MoveStep(move));
}

void SendGlyphs(const PaintTarget& target, Picture& picture, int row, int from, int to,
                std::string& out) {
  for (int column = from; column < to; ++column) {
    out += target.Glyph(row, column);
    picture.At(row, column) =
        ShownCell{target.Key(row, column), picture.pen.foreground, picture.pen.background};
  }
}

void SendPen(Pen pen, Picture& picture, std::string& out) {
  sequences::AppendPenChange(out, picture.pen, pen);
  picture.pen = pen;
}

void Blank(Picture& picture, int row, int from, int to) {
  for (int column = from; column < to; ++column) {
    picture.At(row, column) = ShownCell{' ', -1, picture.pen.background};
  }
}

void SendStep(const PaintStep& step, const PaintTarget& target, Picture& picture,
              std::string& out) {
  const int row = picture.cursorRow;
  const int column = picture.cursorColumn;
  switch (step.kind) {
    case PaintStep::Kind::Move:
      SendMove(step.move, target, picture, out);
      return;
    case PaintStep::Kind::Write:
      SendPen(step.pen, picture, out);
      SendGlyphs(target, picture, row, column, column + step.count, out);
      picture.cursorColumn = Known(column + step.count);
      return;
    case PaintStep::Kind::EraseCharacters:
      SendPen(step.pen, picture, out);
      sequences::AppendCsi(out, step.count, sequences::kEraseCharacters);
      Blank(picture, row, column, std::min(column + step.count, kPastLastColumn));
      return;
    case PaintStep::Kind::EraseLine:
    case PaintStep::Kind::EraseBelow:
      SendPen(step.pen, picture, out);
      const bool below = step.kind == PaintStep::Kind::EraseBelow;
      out += below ? sequences::kEraseDisplay : sequences::kEraseLine;
      Blank(picture, row, column, kPastLastColumn);
      for (int next = row + 1; below && next <= kScreenRows; ++next) {
        Blank(picture, next, 1, kPastLastColumn);
      }
      return;
  }
}

}  // namespace

PaintPlan PlanPaint(const PaintTarget& target, const Picture& start, Erasing erasing,
                    std::optional<CursorSpot> cursor, std::size_t limit) {
  return Painter(target, start, erasing, cursor, limit).Solve();
}

CursorMove CheapestMove(const PaintTarget& target, const Picture& picture, int row, int column) {
  return Moves(target, picture)
      .Cheapest(picture.cursorRow, picture.cursorColumn, row, column, picture.pen);
}

void SendPaint(const PaintPlan& plan, const PaintTarget& target, Picture& picture,
               std::string& out) {
  for (const PaintStep& step : plan.steps) SendStep(step, target, picture, out);
}

void SendMove(const CursorMove& move, const PaintTarget& target, Picture& picture,
              std::string& out) {
  int from = picture.cursorColumn;
  const int to = move.toColumn;
  switch (move.vertical) {
    case Vertical::None:
      break;
    case Vertical::LineFeeds:
      out.append(static_cast<std::size_t>(move.toRow - picture.cursorRow), '\n');
      if (picture.lineFeedReturns) from = 1;
      break;
    case Vertical::RowPosition:
      sequences::AppendCsi(out, move.toRow, sequences::kRowPosition);
      break;
    case Vertical::Absolute:
      sequences::AppendCursorPosition(out, move.toRow, to);
      break;
  }
  picture.cursorRow = move.toRow;
  if (move.horizontal == Horizontal::Return || move.horizontal == Horizontal::ReturnRewrite) {
    out.push_back('\r');
    from = 1;
  }
  switch (move.horizontal) {
    case Horizontal::None:
    case Horizontal::Return:
      break;
    case Horizontal::Forward:
      sequences::AppendCsi(out, to - from, sequences::kForward);
      break;
    case Horizontal::Backward:
      sequences::AppendCsi(out, from - to, sequences::kBackward);
      break;
    case Horizontal::Backspaces:
      out.append(static_cast<std::size_t>(from - to), '\b');
      break;
    case Horizontal::ColumnPosition:
      sequences::AppendCsi(out, to, sequences::kColumnPosition);
      break;
    case Horizontal::Rewrite:
    case Horizontal::ReturnRewrite:
      SendGlyphs(target, picture, move.toRow, from, to, out);
      break;
  }
  picture.cursorColumn = to;
}

}  // namespace lexiphon
