#include "listings/screen_listing.h"

#include <cstdint>

#include "listings/word_list.h"
#include "program.h"

namespace lexiphon {
namespace {

// A screenful: 22 full lines of words, the stop line below them and the
// cursor's empty row at the bottom of the text area.
constexpr int kWordsPerScreen = (kTextAreaRows - 2) * kWordsPerLine;
constexpr int kScreenLineColumn = 52;
constexpr float kHeaderPause = 1.0F;
// The driver's lines after the listing: two line ends and its question.
constexpr int kDriverLines = 3;
// What stands below the last stop line, with the driver's lines, fills
// rows 1 to 23: the final screenful then starts on row 1 like every other.
constexpr int kLinesAfterLastStop = kTextAreaRows - 1 - kDriverLines;

int ScreenTotal(int wordTotal) { return (wordTotal + kWordsPerScreen - 1) / kWordsPerScreen; }

// The empty lines after the closing screen line: the lines after the last
// stop are the last screen's lines of words (the last one partly filled),
// the screen line and these. A single screen has neither stop nor screen
// line, and nothing to scroll away.
int ClosingLineEnds(int wordTotal, int screenTotal) {
  if (screenTotal == 1) return 0;
  const int lastWords = wordTotal - (screenTotal - 1) * kWordsPerScreen;
  const int wordLines = (lastWords + kWordsPerLine - 1) / kWordsPerLine;
  return kLinesAfterLastStop - wordLines - 1;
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
  const int screenTotal = ScreenTotal(program.wordPlan.wordTotal);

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
  for (int i = ClosingLineEnds(program.wordPlan.wordTotal, screenTotal); i > 0; --i) {
    console.WriteLine("");
  }
}

}  // namespace lexiphon
