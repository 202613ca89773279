// The printer channel: the first line printer, opened by the first byte
// written to it.
//
// The channel counts the column and ends a line itself at 80 characters;
// its destination takes the bytes. A printout ends with EndPrintout, after
// its last operation.
//
// The destination is chosen as a printout begins: the CUPS queue that a
// "cups:" redirection names, the path that any other names, else CUPS's
// default destination when a server answers and has one, else /dev/lp0. A
// printout that has not got a byte through yet is placed anew at every
// attempt, so a printer set up while the recovery screen waits is found.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/channels/host.h"
#include "console/channels/printer/printer_destination.h"
#include "console/channels/printer/spooler.h"
#include "console/output_channel.h"

namespace lexiphon {

class PrinterChannel final : public OutputChannel {
 public:
  static constexpr int kWidth = 80;
  // A device that takes no byte for this long is not ready.
  static constexpr int kPatienceMilliseconds = 10'000;

  // The redirection as LEXIPHON_LPT1 names it; empty means CUPS's default
  // destination or /dev/lp0. Without a spooler no CUPS server ever answers.
  PrinterChannel(Host& host, std::string redirection,
                 int patienceMilliseconds = kPatienceMilliseconds, Spooler* spooler = nullptr);
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;

  void WriteText(std::string_view text) override;
  void WriteLine(std::string_view text) override;
  void BeginOperation() override;
  // The printout is complete: it goes to the paper whole.
  void EndPrintout();
  // Closes the device if it was opened; used only when the program ends.
  void Close() override;

  bool IsOpen() const override { return destination_ && destination_->IsOpen(); }
  int Column() const { return column_; }

  // Called after every byte that the printer put on the program's own
  // terminal, over the screen that the program drew there.
  void WhenScreenWrittenOver(std::function<void()> notice) {
    screenWrittenOver_ = std::move(notice);
  }

 private:
  PrinterDestination& Destination();
  void Emit(char byte);
  void Send(char byte);
  void EndLine();

  Host& host_;
  std::string redirection_;
  int patience_;
  std::unique_ptr<Spooler> noSpooler_;
  Spooler& spooler_;
  std::unique_ptr<PrinterDestination> destination_;
  // What destination_ is: "cups:QUEUE", or a path ("" for /dev/lp0).
  std::string chosen_;
  // A byte of the printout under way has got through.
  bool printoutStarted_ = false;
  std::function<void()> screenWrittenOver_;
  int column_ = 0;
};

}  // namespace lexiphon
