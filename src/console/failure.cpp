#include "console/failure.h"

#include <cstdio>

#include "console/console.h"

namespace lexiphon {
namespace {

// How long "Hit any key to return to system" stands before keys typed ahead
// are thrown away, so that a key still held from the dialogue does not
// answer it.
constexpr float kHitAnyKeyPause = 0.5F;

std::string ReportLine(ErrorNumber number, FailurePlace place) {
  auto address = static_cast<std::uint32_t>(place);
  char hex[10];
  std::snprintf(hex, sizeof hex, "%04X:%04X", static_cast<unsigned>(address >> 16),
                static_cast<unsigned>(address & 0xFFFF));
  std::string line(ErrorMessage(number));
  line += " in line 0 of module LEXIPHON at address ";
  line += hex;
  return line;
}

// Closes both channels as the end of the program does, reporting on the
// console a closing that fails instead of passing over it in silence. A
// report that already stands (the closing that failed once more) is not
// written again.
void CloseChannelsForReport(ConsoleLayer layer, const std::string& shown = "") {
  try {
    if (layer.listFile.IsOpen()) layer.listFile.Close();
  } catch (const OutputFailure& failure) {
    std::string line = ReportLine(failure.number, FailurePlace::CloseListFile);
    if (line != shown) layer.console.WriteLine(line);
  }
  try {
    if (layer.printer.IsOpen()) layer.printer.Close();
  } catch (const OutputFailure&) {
    // Nothing of the printout is held back by closing the device.
  }
}

}  // namespace

ErrorNumber CurrentErrorNumber(const FailureState& failure) { return failure.pendingErrorNumber; }

void RetryFailedOperation(FailureState& failure) {
  failure.pendingErrorNumber = 0;
  failure.inRecovery = false;
}

void TransferFailure(ConsoleLayer layer, ErrorNumber number, FailurePlace place) {
  FailureState& failure = layer.failure;
  const std::function<void()>* screen = nullptr;
  if (failure.activeRecovery == ActiveRecovery::Disk) screen = &failure.diskRecoveryScreen;
  if (failure.activeRecovery == ActiveRecovery::Printer) screen = &failure.printerRecoveryScreen;
  if (failure.inRecovery || screen == nullptr || !*screen) FatalReport(layer, number, place);
  failure.pendingErrorNumber = number;
  failure.inRecovery = true;
  (*screen)();
}

void CloseAllChannels(ConsoleLayer layer) {
  layer.failure.inRecovery = true;
  // A list file that a full disk closed has nothing left to store; only the
  // listing's own retried closing is told so (52).
  if (layer.listFile.IsOpen()) {
    RunOutputOperation(layer, FailurePlace::CloseListFile, [&] { layer.listFile.Close(); });
  }
  if (layer.printer.IsOpen()) {
    RunOutputOperation(layer, FailurePlace::ClosePrinter, [&] { layer.printer.Close(); });
  }
  throw ProgramEnd{};
}

void FatalReport(ConsoleLayer layer, ErrorNumber number, FailurePlace place) {
  layer.failure.inRecovery = true;
  Console& console = layer.console;
  console.WriteLine("");
  const std::string report = ReportLine(number, place);
  console.WriteLine(report);
  CloseChannelsForReport(layer, report);
  if (console.IsInteractive()) {
    console.WriteLine("");
    console.WriteText("Hit any key to return to system");
    try {
      console.Pause(kHitAnyKeyPause);
      console.DiscardPendingKeys();
      console.ReadKey();
    } catch (const InputEnded&) {
      // No key can come: end now.
    }
    console.WriteLine("");
  }
  throw ProgramEnd{};
}

void EndAfterBreak(ConsoleLayer layer) {
  layer.failure.inRecovery = true;
  Console& console = layer.console;
  console.WriteLine("");
  // A closing that fails is reported on its own row, before the last key.
  CloseChannelsForReport(layer);
  console.WriteText("Hit any key to return to system");
  try {
    console.ReadKey();
  } catch (const InputEnded&) {
    // No key can come: end now.
  }
  console.WriteLine("");
  throw ProgramEnd{};
}

}  // namespace lexiphon
