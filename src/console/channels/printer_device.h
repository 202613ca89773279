// The printer as a device: /dev/lp0, or the redirection named by
// LEXIPHON_LPT1 (a character device, a FIFO that a spooler reads, or a file
// that is appended to). Opened by the first byte and kept open until the
// program ends. Every byte goes to the device at once; bytes that reached it
// stay printed, so a retried operation prints them again.
#pragma once

#include <cstdint>
#include <string>

#include "console/channels/host.h"
#include "console/channels/printer_destination.h"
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
  void Close() override;

 private:
  void OpenDevice();
  void AcceptDevice(int file, bool redirected);
  void WaitForDevice(std::int64_t deadline);
  ErrorNumber PortFault();

  Host& host_;
  std::string devicePath_;
  int patience_;
  int file_ = -1;
  // A parallel port: its status tells why it takes no byte.
  bool port_ = false;
};

}  // namespace lexiphon
