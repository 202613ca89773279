// The renderer's byte budget: what it sends for each frame of a whole session
// of the real program (recorded in tests/support), frame by frame and in
// all, may only shrink. A change that costs bytes fails here. The two worked
// examples at the top of renderer.h are held here byte for byte.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "console/tty/renderer.h"
#include "support/session_frames.h"

namespace lexiphon {
namespace {

struct Budget {
  const char* label;
  std::size_t bytes;
};

// On an xterm (erasing in the background, synchronized output, UTF-8), as
// the session's frames cost when this budget was set.
constexpr Budget kFrameBudgets[] = {
    {"title screen", 1100},
    {"work screen", 939},
    {"digit 1", 9},
    {"digit 2", 1},
    {"digit 3", 2},
    {"digit 4", 1},
    {"digit 5", 1},
    {"digit 6", 1},
    {"digit 7 and the menu", 98},
    {"listing header", 70},
    {"listing screen 1", 1480},
    {"listing screen 2", 937},
    {"listing screen 3", 1021},
    {"listing screen 4", 957},
    {"listing screen 5", 1008},
    {"listing screen 6", 996},
    {"listing screen 7", 1002},
    {"listing screen 8", 1003},
    {"listing screen 9", 963},
    {"listing screen 10", 1028},
    {"listing screen 11", 939},
    {"listing screen 12", 1046},
    {"listing screen 13", 934},
    {"listing screen 14", 1021},
    {"listing screen 15", 951},
    {"listing screen 16", 1015},
    {"listing screen 17 (final)", 642},
    {"closing notice", 567},
};
// Every frame and the hand-back at the end, as the process writes them.
constexpr std::size_t kSessionBudget = 19767;
// Where erasing leaves the default colours (TERM=screen), every cell written.
constexpr std::size_t kWritingEveryCellBudget = 25391;

std::size_t Total(const std::vector<std::string>& frames) {
  return std::accumulate(
      frames.begin(), frames.end(), std::size_t{0},
      [](std::size_t sum, const std::string& bytes) { return sum + bytes.size(); });
}

class RendererBudget : public ::testing::Test {
 protected:
  const std::vector<testing::Frame> frames = testing::RecordSession();
  const std::vector<std::string> bytes = testing::RenderFrames(frames, TerminalTraits{});
};

TEST_F(RendererBudget, EachFrameOfTheSessionAndTheWholeStayWithinTheirBudgets) {
  ASSERT_EQ(frames.size(), std::size(kFrameBudgets));
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].label, kFrameBudgets[i].label);
    EXPECT_LE(bytes[i].size(), kFrameBudgets[i].bytes) << frames[i].label;
  }
  EXPECT_LE(Total(bytes), kSessionBudget);

  TerminalTraits screen;
  screen.erase = false;
  screen.synchronize = false;
  EXPECT_LE(Total(testing::RenderFrames(frames, screen)), kWritingEveryCellBudget);
}

// The worked examples of renderer.h: a typed digit, and a page turn of the
// screen listing with a scrolling region.
TEST_F(RendererBudget, TheWorkedExamplesSendTheirBytes) {
  auto frame = [&](const std::string& label) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (frames[i].label == label) return bytes[i];
    }
    return std::string("no frame ") + label;
  };
  EXPECT_EQ(frame("digit 1"), "\x1b[10;38H2");
  EXPECT_EQ(frame("digit 2"), "3");
  EXPECT_EQ(frame("digit 3"), "4-");
  const std::string page = frame("listing screen 2");
  EXPECT_TRUE(page.starts_with(
      "\x1b[?2026h\x1b[;22r\x1b[5L\r\x1b[KADHKOST\x1b[5CADHKOSU\x1b[5CADHKOSV\x1b[5CADHLMPT"
      "\x1b[5CADHLMPU\x1b[5CADHLMPV\n\r\x1b[KADHLMRT"))
      << page;
  EXPECT_TRUE(page.ends_with("\x1b[23;59H2\x1b[?2026l")) << page;
}

}  // namespace
}  // namespace lexiphon
