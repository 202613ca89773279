// The printer channel: the first line printer, opened by the first byte
// written to it and kept open until the program ends.
#pragma once

#include <string>
#include <string_view>

#include "console/host.h"
#include "console/output_channel.h"

namespace lexiphon {

class PrinterChannel final : public OutputChannel {
 public:
  PrinterChannel(Host& host, std::string devicePath) : host_(host), devicePath_(std::move(devicePath)) {}

  void WriteText(std::string_view text) override;
  void WriteLine(std::string_view text) override;
  // Closes the device if it was opened; used only when the program ends.
  void Close();

 private:
  Host& host_;
  std::string devicePath_;
};

}  // namespace lexiphon
