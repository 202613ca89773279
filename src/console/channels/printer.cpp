#include "console/channels/printer.h"

#include "console/channels/printer_device.h"

namespace lexiphon {
namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kBackspace = 8;

bool IsPrintable(char byte) { return static_cast<unsigned char>(byte) >= 32; }

}  // namespace

PrinterChannel::PrinterChannel(Host& host, std::string redirection, int patienceMilliseconds)
    : destination_(
          std::make_unique<PrinterDevice>(host, std::move(redirection), patienceMilliseconds)) {}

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
  destination_->Send(byte);
  if (IsPrintable(byte)) {
    if (++column_ == kWidth) EndLine();
  } else if (byte == kBackspace && column_ > 0) {
    --column_;
  }
}

void PrinterChannel::EndLine() {
  destination_->Send(kCarriageReturn);
  column_ = 0;
  destination_->Send(kLineFeed);
}

}  // namespace lexiphon
