// The printer channel: the first line printer, opened by the first byte
// written to it and kept open until the program ends.
//
// The printer is /dev/lp0, or the redirection named when the channel is
// made (a character device, a FIFO that a spooler reads, or a file that is
// appended to). Every byte goes to the device at once; the channel counts
// the column and ends a line itself at 80 characters. Bytes that reached
// the device stay printed: a retried operation prints them again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/channels/host.h"
#include "console/error_numbers.h"
#include "console/output_channel.h"

namespace lexiphon {

class PrinterChannel final : public OutputChannel {
 public:
  static constexpr int kWidth = 80;
  // A device that takes no byte for this long is not ready.
  static constexpr int kPatienceMilliseconds = 10'000;

  // An empty redirection means /dev/lp0.
  PrinterChannel(Host& host, std::string redirection,
                 int patienceMilliseconds = kPatienceMilliseconds)
      : host_(host), devicePath_(std::move(redirection)), patience_(patienceMilliseconds) {}
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;
  ~PrinterChannel();

  void WriteText(std::string_view text) override;
  void WriteLine(std::string_view text) override;
  // Closes the device if it was opened; used only when the program ends.
  void Close() override;

  bool IsOpen() const override { return file_ >= 0; }
  int Column() const { return column_; }

 private:
  void OpenDevice();
  void AcceptDevice(int file, bool redirected);
  void Emit(char byte);
  void EndLine();
  void Send(char byte);
  void WaitForDevice(std::int64_t deadline);
  ErrorNumber PortFault();

  Host& host_;
  std::string devicePath_;
  int patience_;
  int file_ = -1;
  // A parallel port: its status tells why it takes no byte.
  bool port_ = false;
  int column_ = 0;
};

}  // namespace lexiphon
