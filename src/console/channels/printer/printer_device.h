// The printer as a device: /dev/lp0, or a device or FIFO that LEXIPHON_LPT1
// names (a USB printer, a terminal, a FIFO that a spooler reads; no other
// device, see destination_kinds.h), found by the walk of printer_path.h.
// Opened by the first byte and kept open until the program ends.
// Every byte goes to the device at once; bytes that reached it stay
// printed, so a retried operation prints them again.
#pragma once

#include <string>

#include "console/channels/host.h"
#include "console/channels/printer/printer_destination.h"
#include "console/error_numbers.h"

namespace lexiphon {

class PrinterDevice final : public PrinterDestination {
 public:
  // An empty redirection means /dev/lp0. A device that takes no byte for
  // patienceMilliseconds is not ready.
  PrinterDevice(Host& host, std::string redirection, int patienceMilliseconds)
      : host_(host), devicePath_(std::move(redirection)), patience_(patienceMilliseconds) {}
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;
  ~PrinterDevice() override;

  void Send(char byte) override;
  bool IsOpen() const override { return file_ >= 0; }
  bool WritesToProgramTerminal() const override { return file_ >= 0 && programTerminal_; }
  void Close() override;

 private:
  static bool MayPrintTo(const FileStatus& status, bool redirected);
  void OpenDevice();
  void AcceptDevice(int file, const FileStatus& judged);
  ErrorNumber PortFault();

  Host& host_;
  std::string devicePath_;
  int patience_;
  int file_ = -1;
  // A parallel port: its status tells why it takes no byte.
  bool port_ = false;
  // The terminal that the program's own screen is on.
  bool programTerminal_ = false;
};

}  // namespace lexiphon
