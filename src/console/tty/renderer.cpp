#include "console/tty/renderer.h"

#include <algorithm>

namespace lexiphon {
namespace {

constexpr std::string_view kSynchronizeBegin = "\x1b[?2026h";
constexpr std::string_view kSynchronizeEnd = "\x1b[?2026l";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
// Clear with the terminal's own colours, drop any scrolling region an earlier
// program left, home the cursor, and stop line wrapping: with wrapping off, a
// write to the bottom-right cell can never scroll the terminal.
constexpr std::string_view kClearForPaint = "\x1b[0m\x1b[r\x1b[H\x1b[2J\x1b[?7l";
constexpr std::string_view kDefaultColours = "\x1b[0m";
constexpr std::string_view kWrapOn = "\x1b[?7h";

void AppendNumber(std::string& out, int number) {
  if (number >= 10) AppendNumber(out, number / 10);
  out.push_back(static_cast<char>('0' + number % 10));
}

// The cursor-forward sequence for a gap: CSI C, CSI n C.
std::size_t ForwardCost(int gap) { return gap == 1 ? 3 : gap < 10 ? 4 : 5; }

void AppendAbsoluteMove(std::string& out, int row, int column) {
  out += "\x1b[";
  if (row != 1 || column != 1) AppendNumber(out, row);
  if (column != 1) {
    out.push_back(';');
    AppendNumber(out, column);
  }
  out.push_back('H');
}

}  // namespace

void Renderer::Invalidate(int visibleRows) {
  visibleRows_ = std::clamp(visibleRows, 1, kScreenRows);
  fullPaint_ = true;
  // Whoever had the terminal meanwhile (a stop, a resize that the terminal
  // handled its own way) may have shown the cursor or changed its shape.
  visibility_ = Visibility::Unknown;
  shape_ = CursorShape::Hidden;
}

void Renderer::Render(const Screen& screen, CursorShape cursor, std::string& out) {
  modelRow_ = screen.Row();
  modelColumn_ = screen.Column();
  const std::size_t mark = out.size();
  out += kSynchronizeBegin;
  const std::size_t bodyStart = out.size();
  PaintCells(screen, out);
  PlaceCursor(screen, cursor, out);
  if (out.size() == bodyStart) {
    out.resize(mark);
  } else {
    out += kSynchronizeEnd;
  }
  if (bell_) out.push_back('\a');
  bell_ = false;
}

void Renderer::PaintCells(const Screen& screen, std::string& out) {
  bool everything = fullPaint_;
  if (everything) {
    out += kClearForPaint;
    penKnown_ = false;
    cursorKnown_ = true;
    cursorRow_ = 1;
    cursorColumn_ = 1;
    fullPaint_ = false;
  }
  bool hidden = everything;
  for (int row = 1; row <= visibleRows_; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      const Cell& shown = shown_[(row - 1) * kScreenColumns + (column - 1)];
      if (!everything && cell == shown) continue;
      // A visible cursor would wander over the screen while it is drawn.
      if (!hidden && visibility_ != Visibility::Hidden) {
        out += kHideCursor;
        visibility_ = Visibility::Hidden;
      }
      hidden = true;
      MoveTo(row, column, out);
      Put(cell, out);
    }
  }
}

void Renderer::Put(const Cell& cell, std::string& out) {
  SetPen(cell.colours, out);
  out += Glyph(cell.character, traits_.charset);
  shown_[(cursorRow_ - 1) * kScreenColumns + (cursorColumn_ - 1)] = cell;
  ++cursorColumn_;
}

void Renderer::PlaceCursor(const Screen& screen, CursorShape cursor, std::string& out) {
  if (cursor == CursorShape::Hidden) {
    if (visibility_ != Visibility::Hidden) out += kHideCursor;
    visibility_ = Visibility::Hidden;
    return;
  }
  MoveTo(std::min(screen.Row(), visibleRows_), std::min(screen.Column(), kScreenColumns), out);
  SetShape(cursor, out);
  if (visibility_ != Visibility::Shown) out += kShowCursor;
  visibility_ = Visibility::Shown;
}

void Renderer::SetShape(CursorShape shape, std::string& out) {
  if (shape == shape_) return;
  bool underline = shape == CursorShape::Underline;
  if (traits_.cursorStyle == CursorStyle::LinuxConsole) {
    out += underline ? "\x1b[?2c" : "\x1b[?4c";
  } else {
    out += underline ? "\x1b[4 q" : "\x1b[2 q";
  }
  shape_ = shape;
  shapeChanged_ = true;
}

void Renderer::MoveTo(int row, int column, std::string& out) {
  if (cursorKnown_ && row == cursorRow_ && column == cursorColumn_) return;
  if (cursorKnown_ && row == cursorRow_ && column > cursorColumn_ &&
      cursorColumn_ <= kScreenColumns) {
    if (RewriteGap(column, out)) return;
    int gap = column - cursorColumn_;
    out += "\x1b[";
    if (gap > 1) AppendNumber(out, gap);
    out.push_back('C');
  } else if (cursorKnown_ && column == 1 && row >= cursorRow_ && row - cursorRow_ <= 3) {
    // A carriage return is safe even at the end of a row; the line feeds
    // never pass the last row shown, so they cannot scroll.
    out.push_back('\r');
    out.append(static_cast<std::size_t>(row - cursorRow_), '\n');
  } else {
    AppendAbsoluteMove(out, row, column);
  }
  cursorKnown_ = true;
  cursorRow_ = row;
  cursorColumn_ = column;
}

// Writing the few unchanged cells between the cursor and the next change
// again is cheaper than moving over them when they need no colour change.
bool Renderer::RewriteGap(int column, std::string& out) {
  if (!penKnown_) return false;
  std::size_t cost = 0;
  const Cell* row = &shown_[(cursorRow_ - 1) * kScreenColumns];
  for (int c = cursorColumn_; c < column; ++c) {
    if (row[c - 1].colours != pen_) return false;
    cost += Glyph(row[c - 1].character, traits_.charset).size();
  }
  if (cost > ForwardCost(column - cursorColumn_)) return false;
  for (int c = cursorColumn_; c < column; ++c) out += Glyph(row[c - 1].character, traits_.charset);
  cursorColumn_ = column;
  return true;
}

void Renderer::SetPen(Colours colours, std::string& out) {
  if (penKnown_ && colours == pen_) return;
  int foreground = colours.foreground < 8 ? 30 + colours.foreground : 90 + colours.foreground - 8;
  out += "\x1b[0;";
  AppendNumber(out, foreground);
  out.push_back(';');
  AppendNumber(out, 40 + (colours.background & 7));
  out.push_back('m');
  pen_ = colours;
  penKnown_ = true;
}

void Renderer::RenderNotice(std::string_view text, int columns, std::string& out) {
  out += kSynchronizeBegin;
  out += kClearForPaint;
  out += kHideCursor;
  // One cell short of the width, so that the line can never wrap.
  out += text.substr(0, static_cast<std::size_t>(std::max(columns - 1, 0)));
  out += kSynchronizeEnd;
  if (bell_) out.push_back('\a');
  bell_ = false;
  visibility_ = Visibility::Hidden;
  penKnown_ = false;
  cursorKnown_ = false;
  fullPaint_ = true;
}

void Renderer::Restore(std::string& out) {
  out += kDefaultColours;
  if (shapeChanged_) {
    out += traits_.cursorStyle == CursorStyle::LinuxConsole ? "\x1b[?0c" : "\x1b[0 q";
  }
  out += kSynchronizeEnd;
  out += kWrapOn;
  AppendAbsoluteMove(out, std::min(modelRow_, visibleRows_),
                     std::min(modelColumn_, kScreenColumns));
  out += kShowCursor;
  if (bell_) out.push_back('\a');
  bell_ = false;
  penKnown_ = false;
  cursorKnown_ = false;
  visibility_ = Visibility::Shown;
  shape_ = CursorShape::Hidden;
  shapeChanged_ = false;
}

}  // namespace lexiphon
