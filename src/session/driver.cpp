#include "session/driver.h"

#include <string_view>

#include "console/key.h"
#include "console/letter_case.h"
#include "console/line_entry.h"
#include "frames/frames.h"
#include "listings/file_listing.h"
#include "listings/printer_listing.h"
#include "listings/recovery.h"
#include "listings/screen_listing.h"
#include "listings/word_list.h"
#include "program.h"
#include "session/number_entry.h"

namespace lexiphon {
namespace {

struct MenuPiece {
  std::string_view text;
  Colours colours;
};

constexpr MenuPiece kMenu[] = {
    {"Send output to   ", NormalColours}, {"S", ReverseColours},
    {"creen    ", NormalColours},         {"D", ReverseColours},
    {"isk    ", NormalColours},           {"P", ReverseColours},
    {"rinter ", NormalColours},
};

// Must end before column 72, the closing box's right edge.
constexpr std::string_view kNoticeFirstLine = " LEXIPHON, the telephone word lister,";
constexpr std::string_view kNoticeSecondLine = "Source, manual and issues: the LEXIPHON project";
static_assert(3 + kNoticeFirstLine.size() <= 71);
static_assert(8 + kNoticeSecondLine.size() <= 71);

void WriteMenu(Console& console) {
  console.MoveCursor(13, 3);
  for (std::size_t i = 0; i < std::size(kMenu); ++i) {
    if (i > 0) console.SetColours(kMenu[i].colours);
    if (i + 1 < std::size(kMenu)) {
      console.WriteText(kMenu[i].text);
    } else {
      console.WriteLine(kMenu[i].text);
    }
  }
}

// Ends the program for a signal: what the list file holds back goes to the
// disk first, so nothing already produced is lost.
void CloseForSignal(Program& program) {
  try {
    if (program.listFile.IsOpen()) program.listFile.Close();
  } catch (const OutputFailure&) {
    // The program is being ended from outside; there is no one to ask.
  }
  try {
    program.printer.Close();
  } catch (const OutputFailure&) {
  }
}

}  // namespace

void ChooseChannel(Program& program) {
  Console& console = program.console;
  WriteMenu(console);
  for (;;) {
    const char key = LowerCase(console.ReadKey());
    if (key == 's') return ListToScreen(program);
    if (key == 'd') return ListToFile(program);
    if (key == 'p') return ListToPrinter(program);
  }
}

bool AskAnotherNumber(Program& program) {
  const char key = program.console.ReadKey();
  return key == 'y' || key == 'Y' || key == keys::kEnter;
}

void RunSessions(Program& program) {
  Console& console = program.console;
  do {
    DrawWorkScreen(program);
    EnterPhoneNumber(program);
    PlanWords(program);
    ChooseChannel(program);
    console.WriteLine("");
    console.WriteLine("");
    console.MoveToColumn(3);
    console.WriteLine("Select another number?");
  } while (AskAnotherNumber(program));
}

void ShowClosingNotice(Program& program) {
  Console& console = program.console;
  console.ClearScreen();
  program.showTitleBar = false;
  DrawFrame(program, 1, 1, 4, 72);
  console.MoveCursor(2, 3);
  console.WriteLine(kNoticeFirstLine);
  console.MoveCursor(3, 8);
  console.WriteLine(kNoticeSecondLine);
  console.MoveCursor(6, 1);
  CloseAllChannels(program.Layer());
}

namespace {

// Runs the program until it ends; every way of ending throws ProgramEnd.
[[noreturn]] void RunToTheEnd(Program& program) {
  try {
    try {
      InstallRecoveryScreens(program);
      LoadLetterTable(program);
      ShowTitleScreen(program);
      RunSessions(program);
    } catch (const ClosingRequested&) {
      // Esc on a recovery screen: the listing is abandoned.
    } catch (const BreakRequested&) {
      EndAfterBreak(program.Layer());
    }
    ShowClosingNotice(program);
  } catch (const InputEnded&) {
    FatalReport(program.Layer(), errors::kInputPastEndOfFile, FailurePlace::EndOfKeyboardInput);
  }
}

}  // namespace

int RunProgram(Program& program) {
  try {
    RunToTheEnd(program);
  } catch (const ProgramEnd&) {
    return 0;
  } catch (const TerminationRequested& request) {
    CloseForSignal(program);
    return request.signal;
  }
}

}  // namespace lexiphon
