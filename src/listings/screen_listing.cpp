#include "listings/screen_listing.h"

#include <cstdint>

#include "listings/word_list.h"
#include "program.h"

namespace lexiphon {
namespace {

// 22 full lines of six words: a screenful with the stop line below it.
constexpr int kWordsPerScreen = 132;
constexpr int kScreenLineColumn = 52;
constexpr float kHeaderPause = 1.0F;

int ScreenTotal(int fixedCount) {
  switch (fixedCount) {
    case 0:
      return 17;
    case 1:
      return 6;
    case 2:
      return 2;
    default:
      return 1;
  }
}

// After the last stop the listing writes 20 lines in all; with the driver's
// three lines the final screenful then starts on row 1 like every other.
int ClosingLineEnds(int screenNumber) {
  if (screenNumber == 6) return 7;
  if (screenNumber == 17) return 6;
  return 0;
}

void WriteScreenLine(Console& console, int screenNumber, int screenTotal) {
  console.TabToColumn(kScreenLineColumn);
  console.WriteText("Screen");
  console.WriteText(FormatNumber(screenNumber));
  console.WriteText("of");
  console.WriteLine(FormatNumber(screenTotal));
}

void Stop(Console& console, int screenNumber, int screenTotal) {
  console.WriteText("  -- Press a key to continue --");
  WriteScreenLine(console, screenNumber, screenTotal);
  console.ReadKey();  // any key continues; which one does not matter
}

}  // namespace

void ListToScreen(Program& program) {
  Console& console = program.console;
  int wordCounter = 0;
  int screenNumber = 0;
  const int screenTotal = ScreenTotal(program.wordPlan.fixedCount);

  console.ClearScreen();
  console.WriteLine("");
  ListingChannel channel(console);
  WriteListHeader(program, channel);
  console.Pause(kHeaderPause);

  EnumerateWords(program, channel, wordCounter, [&] {
    if (wordCounter % kWordsPerScreen != 0) return;
    ++screenNumber;
    Stop(console, screenNumber, screenTotal);
  });

  ++screenNumber;
  console.WriteLine("");
  if (screenNumber > 1) WriteScreenLine(console, screenNumber, screenTotal);
  for (int i = ClosingLineEnds(screenNumber); i > 0; --i) console.WriteLine("");
}

}  // namespace lexiphon
