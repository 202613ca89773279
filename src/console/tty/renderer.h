// Brings a terminal up to date with the screen model. Pure: it keeps a copy
// of what the terminal shows and turns the difference to a new screen into
// the fewest terminal bytes it finds, counted. The search, in short: only
// the rows that changed are made again; each way a frame may start (as it
// stands, cleared in a background, rows shifted) gets a lower bound of its
// bytes; the ways are painted cheapest bound first, each only while it could
// still beat the best found (renderer.cpp, painter.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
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

 private:
  struct Choice;

  Choice Cheapest(std::optional<CursorSpot> spot) const;
  static void Clear(Choice& choice, Pen pen, int fill, bool reset);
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
};

}  // namespace lexiphon
