// The frames of one whole session of the real program, as its terminal
// device is asked to show them: the title screen, the work screen, the seven
// digits of 234-5678 with the menu, the screen listing's header, its 16 stops
// and final screen, and the closing notice.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "console/tty/renderer.h"

namespace lexiphon::testing {

struct Frame {
  std::string label;
  Screen screen;
  CursorShape cursor = CursorShape::Hidden;
  bool listing = false;  // the listing's header, its stops and its final screen
};

// The keys of the session: typed ahead, they give the same frames whenever
// they arrive.
inline constexpr std::string_view kSessionKeys = "2345678s                n";

// The keys of a longer session: the same listing on the screen, then to a
// file in the current directory, then no more numbers.
inline constexpr std::string_view kScreenAndDiskKeys = "2345678s                y2345678d\rn";

// Runs the session code over a device that records every screen it is asked
// to show; screens that repeat the previous one are left out. The frames are
// labelled for the screen listing's session.
std::vector<Frame> RecordSession(std::string_view keys = kSessionKeys);

// What the program's renderer sends for each frame, after a terminal that
// shows something unknown; the last string is the restore at the end.
std::vector<std::string> RenderFrames(const std::vector<Frame>& frames, TerminalTraits traits);

// The UTF-8 bytes of the cells that differ from the frame before (every cell
// for the first frame).
std::size_t ChangedCellBytes(const Screen* before, const Screen& after);

}  // namespace lexiphon::testing
