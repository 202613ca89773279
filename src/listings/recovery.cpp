/*
 * Shows a full-screen error when writing to the disk or the printer fails, waits for the user's
 * choice, and then tries the failed operation again. InstallRecoveryScreens hangs the two screens
 * on program.failure, from where they are called. Both draw the error, wait in AwaitRetryOrEnd,
 * put the work screen back and end in RetryFailedOperation; Esc leaves by an exception before any
 * of the redrawing. The disk screen takes its texts, and whether to ask for a new file name, from
 * a table searched by the current error number.
 */
#include "listings/recovery.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "console/error_numbers.h"
#include "console/key.h"
#include "frames/frames.h"
#include "listings/file_listing.h"
#include "listings/printer_listing.h"
#include "program.h"

namespace lexiphon {
namespace {

constexpr std::string_view kTryAgain =
    "Then press <Spacebar> to try again or <Esc> to end the program.";
constexpr std::string_view kReenterName =
    "Press <Spacebar> to re-enter the file name or <Esc> to end the program.";
constexpr std::string_view kEscOnly = "Press <Esc> to end the program.";
constexpr std::string_view kStartAgain = "Please end the program and start again.";

// One row of the disk screen's causes. Texts of a row are written one
// directly after the other, so that each row reads as one sentence.
struct DiskCause {
  std::initializer_list<ErrorNumber> numbers;  // empty: any other number
  std::string_view row12First, row12Second;
  std::string_view row13First, row13Second;
  bool row13LineEnded;
  std::string_view adviceLine;
  std::string_view keysLine;
  // Makes DiskRecoveryScreen ask for another file name before the retry. The row's keysLine tells
  // the user what Space will do, so the two are changed together: rows with true here carry
  // kReenterName.
  bool askNewFileName;
};

// The first matching row wins. The row without numbers matches everything, so it has to stay last:
// a row placed after it would never be found.
const DiskCause kDiskCauses[] = {
    {{errors::kPermissionDenied},
     "The disk has a write-protect tab.",
     "",
     "",
     "",
     false,
     "See if you can remove the tab or replace the disk.",
     kTryAgain,
     false},
    {{errors::kDiskNotReady},
     "The disk drive door seems to be open.",
     "",
     "",
     "",
     false,
     "Please close the door.",
     kTryAgain,
     false},
    {{errors::kDiskFull, errors::kDiskMediaError},
     "The disk is full or defective.  Try replacing it with",
     " another.",
     kStartAgain,
     "",
     true,
     "",
     kEscOnly,
     false},
    {{errors::kDeviceUnavailable},
     "The computer does not recognize the disk drive you specified.",
     "",
     "",
     "",
     false,
     "",
     kReenterName,
     true},
    {{errors::kBadFileName, errors::kPathFileAccessError, errors::kPathNotFound},
     "You entered an illegal filename or a subdirectory that does",
     " not exist.",
     "Or perhaps you named an existing file that is marked as",
     " 'read only.'",
     false,
     "",
     kReenterName,
     true},
    {{},
     "We are unable to identify the specific problem.",
     "",
     kStartAgain,
     "",
     true,
     "",
     kEscOnly,
     false},
};

// Gives a reference into the static table, so the caller may keep it while the screen is up. The
// row without numbers already catches unlisted errors; the return after the loop is reached only
// if that row is taken out.
const DiskCause& FindDiskCause(ErrorNumber number) {
  for (const DiskCause& cause : kDiskCauses) {
    if (cause.numbers.size() == 0 ||
        std::find(cause.numbers.begin(), cause.numbers.end(), number) != cause.numbers.end()) {
      return cause;
    }
  }
  return kDiskCauses[std::size(kDiskCauses) - 1];
}

// Writes one or two texts as a single sentence, ending the line or not.
void WritePair(Console& console, std::string_view first, std::string_view second, bool endLine) {
  // The line end belongs to whichever text comes last. Without a second text the first one must
  // carry it. No blank is put between the two, so a second text brings its own, as " another."
  // does.
  if (second.empty()) {
    endLine ? console.WriteLine(first) : console.WriteText(first);
    return;
  }
  console.WriteText(first);
  endLine ? console.WriteLine(second) : console.WriteText(second);
}

void WriteAt(Console& console, int row, int column, std::string_view text) {
  console.MoveCursor(row, column);
  console.WriteLine(text);
}

// Waits for Space (retry) or Esc (end the program); every other key is
// swallowed.
void AwaitRetryOrEnd(Console& console) {
  for (;;) {
    const char key = console.ReadKey();
    if (key == ' ') return;
    // The exception passes through the recovery screen that called, so neither its redrawing nor
    // its retry runs.
    if (key == keys::kEsc) throw ClosingRequested{};
  }
}

// The work screen is drawn first, because the heading and the text are then written over it.
void BeginErrorScreen(Program& program, std::string_view unableText) {
  program.console.Beep();
  DrawWorkScreen(program);
  DrawErrorHeading(program);
  WriteAt(program.console, 10, 4, unableText);
}

// The work screen as the listing showed it, back for the retry.
void RedrawSelectedNumber(Program& program) {
  Console& console = program.console;
  DrawWorkScreen(program);
  console.MoveCursor(10, 3);
  console.WriteText("The phone number selected is ");
  console.WriteText(program.dialedNumber.displayText);
  console.WriteLine(".");
}

}  // namespace

// Blanks columns 30 to 54 of row 6 in the normal colours, then writes the 16 characters of the
// heading in reverse from column 32 to 47. Normal colours are set again at the end, or the text
// written next would be reversed too.
void DrawErrorHeading(Program& program) {
  Console& console = program.console;
  console.MoveCursor(6, 30);
  console.WriteLine(std::string(25, ' '));
  console.SetColours(ReverseColours);
  console.MoveCursor(6, 32);
  console.WriteLine(" E  R  R  O  R :");
  console.SetColours(NormalColours);
}

void DiskRecoveryScreen(Program& program) {
  Console& console = program.console;
  BeginErrorScreen(program, "Unable to write to disk. . . .");
  console.MoveCursor(12, 4);
  // The cause is looked up once and used on both sides of the wait: for the texts now, and for
  // askNewFileName after the key.
  const DiskCause& cause = FindDiskCause(CurrentErrorNumber(program.failure));
  WritePair(console, cause.row12First, cause.row12Second, true);
  // Only some causes have a second sentence; for the others row 13 is left as the work screen drew
  // it.
  if (!cause.row13First.empty()) {
    console.MoveCursor(13, 4);
    WritePair(console, cause.row13First, cause.row13Second, cause.row13LineEnded);
  }
  WriteAt(console, 16, 4, cause.adviceLine);
  WriteAt(console, 17, 4, cause.keysLine);
  AwaitRetryOrEnd(console);

  RedrawSelectedNumber(program);
  console.MoveCursor(13, 3);
  // The new name has to be in place before the retry at the end. The message line is cleared after
  // the question, so that the writing message does not stand among its remains.
  if (cause.askNewFileName) {
    AskListFileName(program);
    ClearMessageLine(program);
  }
  WriteWritingMessage(program);
  console.Show();
  RetryFailedOperation(program.failure);
}

// Unlike the disk screen it does not look at the error number: one text serves for every printer
// failure, and the retry needs no further input.
void PrinterRecoveryScreen(Program& program) {
  Console& console = program.console;
  BeginErrorScreen(program, "Unable to use the printer. . . .");
  WriteAt(console, 12, 4, "The printer is probably off, off-line, or out of paper.");
  WriteAt(console, 16, 4, "See if you can correct the problem.");
  WriteAt(console, 17, 4, kTryAgain);
  AwaitRetryOrEnd(console);

  RedrawSelectedNumber(program);
  console.MoveCursor(13, 3);
  WriteSendingMessage(program);
  // Shown before the retry, since the printer may keep the program busy for a while and the
  // message should be visible during that time.
  console.Show();
  RetryFailedOperation(program.failure);
}

// The handlers hold a reference to this Program and are stored inside it. A copy of its failure
// state placed in another Program would still draw on this one.
void InstallRecoveryScreens(Program& program) {
  program.failure.diskRecoveryScreen = [&program] { DiskRecoveryScreen(program); };
  program.failure.printerRecoveryScreen = [&program] { PrinterRecoveryScreen(program); };
}

}  // namespace lexiphon
