#include "console/channels/printer.h"

#include "console/channels/printer_chooser.h"

namespace lexiphon {
namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kBackspace = 8;

bool IsPrintable(char byte) { return static_cast<unsigned char>(byte) >= 32; }

}  // namespace

// A printout that finds no destination open chooses one: a file used as the
// printer is closed at the end of every printout, a device only when the
// program ends.
PrinterDestination& PrinterChannel::Destination() {
  if (!IsOpen()) destination_ = ChoosePrinterDestination(host_, redirection_, patience_);
  return *destination_;
}

void PrinterChannel::BeginOperation() {
  if (destination_) destination_->BeginOperation();
}

void PrinterChannel::EndPrintout() {
  if (destination_) destination_->EndPrintout();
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
  if (screenWrittenOver_ && destination.WritesToProgramTerminal()) screenWrittenOver_();
}

void PrinterChannel::EndLine() {
  Send(kCarriageReturn);
  column_ = 0;
  Send(kLineFeed);
}

}  // namespace lexiphon
