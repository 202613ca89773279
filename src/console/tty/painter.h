// The cheapest bytes, counted, that bring the terminal from what it shows to
// a frame. A shortest path through the rows from top to bottom: each step
// moves the cursor the cheapest way (absolute, by row or column, by line
// feeds, carriage return and backspaces, or by writing the unchanged cells
// between again), writes a cell, or erases a run of blanks, the rest of a
// row or the rest of the screen in the background they all share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "console/tty/paint_target.h"

namespace lexiphon {

// A vertical part, then a horizontal one: Position is CHA, Relative CUF or
// CUB, Rewrite writes the cells on the way again, Return does so from the
// row's start after a carriage return. Small: the search keeps thousands.
struct CursorMove {
  enum class Vertical : std::uint8_t { None, LineFeeds, RowPosition, Absolute };
  enum class Horizontal : std::uint8_t { None, Position, Relative, Backspaces, Rewrite, Return };
  Vertical vertical = Vertical::None;
  Horizontal horizontal = Horizontal::None;
  std::int8_t toRow = 1;
  std::int8_t toColumn = 1;
  std::uint8_t cost = 0;
};

struct PaintStep {
  enum class Kind : std::uint8_t { Move, Write, EraseCharacters, EraseLine, EraseBelow };
  Kind kind = Kind::Move;
  Pen pen;                 // the pen a write or an erase needs
  std::uint8_t count = 0;  // the cells a Write writes or an EraseCharacters erases
  CursorMove move;
};

struct PaintPlan {
  std::size_t cost = 0;
  std::vector<PaintStep> steps;
};

// The cost of no plan: the search found none within its limit.
constexpr std::size_t kNoPlan = std::numeric_limits<std::size_t>::max() / 2;

// The cheapest plan from the picture to the target with the erases allowed,
// ending with the cursor at the spot, if given, which must be the target's.
// Ways dearer than the limit are given up; when all are, it costs kNoPlan.
PaintPlan PlanPaint(const PaintTarget& target, const Picture& start, Erasing erasing,
                    std::optional<CursorSpot> cursor, std::size_t limit = kNoPlan);

// Appends the plan's bytes and brings the picture along with the terminal.
void SendPaint(const PaintPlan& plan, const PaintTarget& target, Picture& picture,
               std::string& out);

// The cheapest way for the cursor from where the picture has it to a cell,
// with its pen; public for the tests that hold each price against its bytes.
CursorMove CheapestMove(const PaintTarget& target, const Picture& picture, int row, int column);
void SendMove(const CursorMove& move, const PaintTarget& target, Picture& picture,
              std::string& out);

}  // namespace lexiphon
