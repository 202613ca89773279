// Output failures and the end of the program.
//
// A channel operation that fails throws OutputFailure. Every output
// operation of a listing runs through RunOutputOperation, which catches it
// and performs the failure transfer: the recovery screen that ActiveRecovery
// selects runs, and when it asks for a retry the operation runs again from its
// start. The program ends by throwing ProgramEnd, which unwinds to main so
// that every destructor runs and the terminal is always restored.
#pragma once

#include <cstdint>
#include <functional>

#include "console/error_numbers.h"
#include "console/output_channel.h"
#include "console/program_end.h"

namespace lexiphon {

class Console;

enum class ActiveRecovery : std::uint8_t { None, Disk, Printer };

// Where a failure happened, shown by the FatalReport as SSSS:OOOO: the
// channel, then the kind of operation. Stable from run to run.
enum class FailurePlace : std::uint32_t {
  EndOfKeyboardInput = 0x0000'0001,
  OpenListFile = 0x0001'0001,
  ListFileHeaderFirstPart = 0x0001'0002,
  ListFileHeaderSecondPart = 0x0001'0003,
  ListFileHeaderEmptyLine = 0x0001'0004,
  ListFileWordFirstLetters = 0x0001'0005,
  ListFileWordLastLetters = 0x0001'0006,
  ListFileWordLineEnd = 0x0001'0007,
  ListFileClosingLineEnd = 0x0001'0008,
  CloseListFile = 0x0001'0009,
  PrinterHeaderFirstPart = 0x0002'0001,
  PrinterHeaderSecondPart = 0x0002'0002,
  PrinterHeaderEmptyLine = 0x0002'0003,
  PrinterWordFirstLetters = 0x0002'0004,
  PrinterWordLastLetters = 0x0002'0005,
  PrinterWordLineEnd = 0x0002'0006,
  PrinterFormFeed = 0x0002'0007,
  ClosePrinter = 0x0002'0008,
  PrinterEndOfPrintout = 0x0002'0009,
};

struct FailureState {
  ActiveRecovery activeRecovery = ActiveRecovery::None;
  ErrorNumber pendingErrorNumber = 0;
  // On while a recovery screen runs and from the moment the program starts to
  // end: a failure then leads to the FatalReport.
  bool inRecovery = false;
  // Installed by the listings; each returns to ask for a retry, or throws
  // ClosingRequested.
  std::function<void()> diskRecoveryScreen;
  std::function<void()> printerRecoveryScreen;
};

// The console and the two output channels with the failure state: what the
// failure transfer and the end of the program work on.
struct ConsoleLayer {
  Console& console;
  OutputChannel& listFile;
  OutputChannel& printer;
  FailureState& failure;
};

ErrorNumber CurrentErrorNumber(const FailureState& failure);
// Clears the failure state; the operation wrapper then runs the failed
// operation again.
void RetryFailedOperation(FailureState& failure);

// What a failing channel operation does: the failure goes to the selected
// recovery screen, which returns when the operation is to be retried, or the
// program ends with the FatalReport.
void TransferFailure(ConsoleLayer layer, ErrorNumber number, FailurePlace place);

template <class Operation>
void RunOutputOperation(ConsoleLayer layer, FailurePlace place, Operation&& operation) {
  for (;;) {
    try {
      operation();
      return;
    } catch (const OutputFailure& failure) {
      TransferFailure(layer, failure.number, place);
    }
  }
}

// Closes the list file if it is open and the printer if it was opened, then
// ends the program. A failure on the way leads to the FatalReport.
[[noreturn]] void CloseAllChannels(ConsoleLayer layer);

// Reports a failure that no recovery screen takes, closes the channels and
// ends the program.
[[noreturn]] void FatalReport(ConsoleLayer layer, ErrorNumber number, FailurePlace place);

// Ends the program after a break in the line entry: closes the channels as
// the end of the program does, asks for one more key and ends.
[[noreturn]] void EndAfterBreak(ConsoleLayer layer);

}  // namespace lexiphon
