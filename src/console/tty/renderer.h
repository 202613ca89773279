// Brings a terminal up to date with the screen model. Pure: it keeps a copy
// of what the terminal shows and turns the difference to a new screen into
// terminal bytes, so that each flush sends only the cells that changed, moves
// the cursor only where it must and changes colours only when they change.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "console/screen.h"

namespace lexiphon {

enum class CursorStyle : std::uint8_t {
  Xterm,         // DECSCUSR: CSI n SP q
  LinuxConsole,  // CSI ? n c
};

struct TerminalTraits {
  Charset charset = Charset::Utf8;
  CursorStyle cursorStyle = CursorStyle::Xterm;
};

class Renderer {
 public:
  explicit Renderer(TerminalTraits traits) : traits_(traits) {}

  // The terminal shows something unknown (at start, after a resize): the
  // next frame clears it and paints every cell of the rows it shows, which
  // are rows 1 to visibleRows of the model.
  void Invalidate(int visibleRows);
  // The bell sounds with the next frame.
  void RingBell() { bell_ = true; }
  // Appends the bytes that make the terminal show the screen, with the
  // cursor hidden or shown in the given shape. Appends nothing when the
  // terminal already shows it.
  void Render(const Screen& screen, CursorShape cursor, std::string& out);
  // Appends a one-line message on a cleared terminal, for a window too small
  // to hold the screen; the next frame paints everything again.
  void RenderNotice(std::string_view text, int columns, std::string& out);
  // Appends the bytes that hand the terminal back: colours, cursor shape,
  // synchronized output and line wrapping as the terminal's defaults, and the
  // cursor shown where the model last had it.
  void Restore(std::string& out);

 private:
  void PaintCells(const Screen& screen, std::string& out);
  void PlaceCursor(const Screen& screen, CursorShape cursor, std::string& out);
  void MoveTo(int row, int column, std::string& out);
  bool RewriteGap(int column, std::string& out);
  void SetPen(Colours colours, std::string& out);
  void Put(const Cell& cell, std::string& out);
  void SetShape(CursorShape shape, std::string& out);

  TerminalTraits traits_;
  int visibleRows_ = kScreenRows;
  bool fullPaint_ = true;
  bool bell_ = false;
  std::array<Cell, kScreenRows * kScreenColumns> shown_{};

  bool penKnown_ = false;
  Colours pen_ = NormalColours;
  // Where the terminal's cursor stands; column 81 means somewhere at the end
  // of the row after a write to column 80, where only a carriage return or
  // an absolute move is safe.
  bool cursorKnown_ = false;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  enum class Visibility : std::uint8_t { Unknown, Hidden, Shown } visibility_ = Visibility::Unknown;
  CursorShape shape_ = CursorShape::Hidden;  // the visible shape last sent
  bool shapeChanged_ = false;
  int modelRow_ = 1;
  int modelColumn_ = 1;
};

}  // namespace lexiphon
