// The list file: a text file on disk to which a listing is appended, through
// a 512-byte block buffer, with CR LF line ends.
#pragma once

#include <string>
#include <string_view>

#include "console/host.h"
#include "console/output_channel.h"

namespace lexiphon {

class ListFile final : public OutputChannel {
 public:
  explicit ListFile(Host& host) : host_(host) {}

  // OpenListFile: resolves the name and opens the file for appending.
  void Open(std::string_view name);
  void WriteText(std::string_view text) override;
  void WriteLine(std::string_view text) override;
  // CloseListFile: sends what the buffer holds and closes the file.
  void Close();
  bool IsOpen() const { return open_; }

 private:
  Host& host_;
  bool open_ = false;
};

}  // namespace lexiphon
