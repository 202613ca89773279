#include "console/channels/printer/printer_channel.h"

#include "console/channels/printer/printer_chooser.h"
#include "console/channels/printer/spooler.h"
#include "console/error_numbers.h"

namespace lexiphon {
namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kBackspace = 8;

bool IsPrintable(char byte) { return static_cast<unsigned char>(byte) >= 32; }

}  // namespace

PrinterChannel::PrinterChannel(Host& host, std::string redirection, int patienceMilliseconds,
                               Spooler* spooler)
    : host_(host),
      redirection_(std::move(redirection)),
      patience_(patienceMilliseconds),
      noSpooler_(spooler != nullptr ? nullptr : MakeNoSpooler()),
      spooler_(spooler != nullptr ? *spooler : *noSpooler_) {}

// A printout chooses its destination with its first byte, and again at every
// attempt until a byte has got through. A destination that is open and still
// the choice is kept: a device stays open until the program ends, while a
// file used as the printer is closed at the end of every printout, and a CUPS
// queue holds a job only while a printout is under way.
PrinterDestination& PrinterChannel::Destination() {
  if (destination_ && printoutStarted_) return *destination_;
  std::string printer = PrinterFor(redirection_, spooler_);
  if (destination_ && destination_->IsOpen() && printer == chosen_) return *destination_;
  if (destination_ && destination_->IsOpen()) {
    try {
      destination_->Close();
    } catch (const OutputFailure&) {
      // Every byte of the printouts before was handed over already.
    }
  }
  destination_ = ChoosePrinterDestination(host_, printer, patience_, spooler_);
  chosen_ = std::move(printer);
  return *destination_;
}

void PrinterChannel::BeginOperation() {
  if (destination_) destination_->BeginOperation();
}

void PrinterChannel::EndPrintout() {
  if (destination_) destination_->EndPrintout();
  printoutStarted_ = false;
}

void PrinterChannel::Close() {
  if (destination_) destination_->Close();
}

void PrinterChannel::WriteText(std::string_view text) {
  if (column_ != 0 && text.size() > static_cast<std::size_t>(kWidth - column_)) EndLine();
  for (char byte : text) Emit(byte);
}

void PrinterChannel::WriteLine(std::string_view text) {
  WriteText(text);
  EndLine();
}

// One byte of a text, and what it does to the column.
void PrinterChannel::Emit(char byte) {
  if (byte == kCarriageReturn) {
    EndLine();
    return;
  }
  Send(byte);
  if (IsPrintable(byte)) {
    if (++column_ == kWidth) EndLine();
  } else if (byte == kBackspace && column_ > 0) {
    --column_;
  }
}

void PrinterChannel::Send(char byte) {
  PrinterDestination& destination = Destination();
  destination.Send(byte);
  printoutStarted_ = true;
  if (screenWrittenOver_ && destination.WritesToProgramTerminal()) screenWrittenOver_();
}

void PrinterChannel::EndLine() {
  Send(kCarriageReturn);
  column_ = 0;
  Send(kLineFeed);
}

}  // namespace lexiphon
