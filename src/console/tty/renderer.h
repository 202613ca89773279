// Brings a terminal up to date with the screen model. Pure: it keeps a copy
// of what the terminal shows and turns the difference to a new screen into
// the fewest terminal bytes it finds, counted exactly.
//
// The pipeline, for each frame (Renderer::Render):
//   1. PaintTarget::Update (paint_target.cpp) takes the model's screen and
//      makes again only the rows that changed: each cell packed as the
//      picture would hold it, its runs of blanks, what each row weighs.
//   2. Renderer::Cheapest (renderer.cpp) makes the ways: after a clear, the
//      whole screen (FullPaint, at start and after a resize); else the frame
//      as it stands, cleared in each background (AddClears), and the shifts
//      the row estimates find promising (AddShifts: PromisingShifts,
//      row_shifts.cpp).
//   3. PaintTarget::LeastToPaint (paint_target.cpp) gives each way its least.
//   4. Search::PaintCheapestFirst (renderer.cpp) paints the ways by PlanPaint
//      (painter.cpp), least first, each within the limit the best so far
//      sets; a way whose least passes it is never painted.
//   5. SendShift (row_shifts.cpp) and SendPaint (painter.cpp) append the
//      chosen way's bytes and bring the picture along; Render hides the
//      cursor while cells are drawn, wraps a large frame in synchronized
//      output, then places and shapes the cursor.
// LEXIPHON_RENDER_TRACE=FILE (terminal.cpp) appends each frame's ways, their
// least and their cost to FILE.
//
// Words:
//   picture   what the terminal shows, as far as known: Picture, paint_target.h
//   target    the frame as the terminal must show it: PaintTarget, paint_target.h
//   look-alike  the first byte whose glyph looks like a cell's: a picture's
//             character (PaintTarget::Lookalike)
//   pen       the colours the terminal writes and erases in: Pen, sequences.h
//   fill      what erased cells show: the pen's background, or the terminal's
//             own (-1) where it does not erase in it (Picture, renderer.cpp)
//   way       a prefix (a clear, a shift, or none) and the painter's plan from
//             what it leaves: Renderer::Way, renderer.cpp
//   least     the fewest bytes a way can cost, a lower bound: LeastToPaint
//   limit     what a way may cost at most to beat the best so far:
//             Renderer::Search, renderer.cpp; the painter drops paths past it
//   ink       a cell that is no blank, whose glyph must be written
//   stretch   changes no further apart than kRewriteLimit, painted as one
//             when a row is painted from its right end back: painter.cpp
//   order     forwards or backwards along a row, as the least counts moves:
//             Order, paint_target.cpp
//   ends      where the ways through the rows painted so far stand:
//             Painter::ends_, painter.cpp
//   brought in  rows a shift moves into the region, which show nothing known
//             (kitty fills them with its own colours, xterm with the pen's):
//             SendShift, row_shifts.cpp
//   blanked first  a row that shows nothing known, erased whole in one
//             background before it is painted, where that pays:
//             PaintTarget::BlankFirst, painter.cpp
//
// Two frames worked through (renderer_budget_test.cpp holds their bytes):
// - A typed digit. The work screen stands; the first digit, 2, goes to row
//   10, column 38. Update makes row 10 again. As it stands the way's least
//   is 9 (the glyph and CUP to 10;38), under kSmallFrame, so it is painted
//   first: ESC [ 1 0 ; 3 8 H 2, 9 bytes. No clear could beat it (its ED and
//   the screen's ink cost more) and no shift is promising: 9 bytes go out.
//   The next digit, 3, stands where the cursor already is: 1 byte, "3".
// - A page turn of the screen listing. Rows 1 to 22 show 22 lines of six
//   words; the next page's rows share most letters with the rows five
//   above them. As it stands the least is 1,081, cleared 1,464; the shift
//   of rows 1 to 22 down by 5 has least 919 and is painted first: its
//   prefix ESC [ ; 2 2 r (the region) ESC [ 5 L (IL 5), then on each of the
//   five lines brought in (CR, then LF CR) EL in the pen 37;40 and the
//   words with CUF 5 between them, then the letters that differ in the
//   rows that moved: 921 bytes. The other two shifts' least (934, 942) pass it, so
//   they are never painted; the frame, over 512 bytes, goes out in
//   synchronized output: 937 bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "console/screen.h"
#include "console/tty/paint_target.h"
#include "console/tty/painter.h"

namespace lexiphon {

enum class CursorStyle : std::uint8_t {
  Xterm,         // DECSCUSR: CSI n SP q
  LinuxConsole,  // CSI ? n c
};

struct TerminalTraits {
  Charset charset = Charset::Utf8;
  CursorStyle cursorStyle = CursorStyle::Xterm;
  // Erased cells, and the lines a scroll brings in, take the current
  // background (bce). Where they take the terminal's own instead, which may
  // be light, every cell is written.
  bool erase = true;
  // Large frames are wrapped in synchronized output (mode 2026), which
  // terminals that do not know it ignore.
  bool synchronize = true;
  // The driver turns a line feed into CR LF (its output processing stays on
  // when the keyboard is not the terminal).
  bool lineFeedReturns = false;
};

// The bytes that hand a terminal back: its default colours, the cursor shape
// reset where it was changed, synchronized output, line wrapping and the
// scrolling region as its defaults, and the cursor shown at the given cell.
std::string HandBack(CursorStyle style, bool resetShape, int row, int column);

class Renderer {
 public:
  explicit Renderer(TerminalTraits traits) : traits_(traits) {
    Invalidate(kScreenRows);
    sized_ = false;  // the terminal's own size is yet to come
  }

  // The terminal, of the given size, shows something unknown (at start,
  // after a resize): the next frame clears it and paints every cell of the
  // rows it shows of the model's. Cells outside the model's 80 x 25 keep
  // the terminal's default colours. Where the size is not the one known
  // before, the clear is of the whole screen in the default colours first.
  void Invalidate(int rows, int columns = kScreenColumns);
  // Whether the terminal's driver turns line feeds into CR LF, from the
  // next frame that paints everything on.
  void SetLineFeedReturns(bool returns) { traits_.lineFeedReturns = returns; }
  // The bell sounds with the next frame.
  void RingBell() { bell_ = true; }
  // Appends the bytes that make the terminal show the screen, with the
  // cursor hidden or shown in the given shape. Appends nothing when the
  // terminal already shows it.
  void Render(const Screen& screen, CursorShape cursor, std::string& out);
  // Appends a one-line message on a cleared terminal, for a window too small
  // to hold the screen; the next frame paints everything again.
  void RenderNotice(std::string_view text, int columns, std::string& out);
  // Appends the hand-back, with the cursor where the model last had it.
  void Restore(std::string& out);

  // From the next frame on, appends to the text a few lines for each frame:
  // each way the search made, with its bound and, where it was painted
  // within its limit, its cost (LEXIPHON_RENDER_TRACE). nullptr: no trace.
  void TraceInto(std::string* trace) { trace_ = trace; }

 private:
  struct Way;
  class Search;

  Way Cheapest(std::optional<CursorSpot> spot) const;
  Way FullPaint(std::optional<CursorSpot> spot) const;
  void AddClears(Search& search) const;
  void AddShifts(Search& search) const;
  Way Traced(Search& search) const;
  void TraceWays(std::span<const Way> ways, std::size_t best) const;
  static void Clear(Way& way, Pen pen, int fill, bool reset);
  // Where the model's cursor is, on the rows and columns the terminal shows.
  CursorSpot ModelSpot() const {
    return {std::min(modelRow_, visibleRows_), std::min(modelColumn_, kScreenColumns)};
  }
  void SoundBell(std::string& out) {
    if (bell_) out.push_back('\a');
    bell_ = false;
  }
  void PlaceCursor(CursorShape cursor, std::string& out);
  void RewriteCursorCell(std::string& out);
  void SetShape(CursorShape shape, std::string& out);

  TerminalTraits traits_;
  int visibleRows_ = kScreenRows;
  bool wider_ = false;   // the terminal has columns right of the screen
  bool taller_ = false;  // and rows below it
  Erasing erasing_;
  bool fullPaint_ = true;
  bool sized_ = false;    // a size was given, or a frame painted at the one assumed
  bool resized_ = false;  // and another given since the last frame
  int rows_ = kScreenRows;
  int columns_ = kScreenColumns;
  bool bell_ = false;
  PaintTarget target_{traits_.charset};  // the last frame's, kept for the next
  Picture picture_;
  enum class Visibility : std::uint8_t { Unknown, Hidden, Shown } visibility_ = Visibility::Unknown;
  CursorShape shape_ = CursorShape::Hidden;  // the visible shape last sent
  bool shapeChanged_ = false;
  int modelRow_ = 1;
  int modelColumn_ = 1;
  Cell cursorCell_;  // the model's cell where its cursor stands
  std::string* trace_ = nullptr;
  mutable int traced_ = 0;  // frames traced
};

}  // namespace lexiphon
