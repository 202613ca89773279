// The list file: a text file on disk to which a listing is appended, through
// a 512-byte block buffer, with CR LF line ends.
//
// Every failure throws OutputFailure. A retried operation leaves the file as
// if the failure had not happened: the caller calls BeginOperation at the
// start of every attempt of an output operation, and a write whose block
// cannot be sent takes back what that attempt had put into the buffer, so
// the retry writes it exactly once. A closing that fails keeps the file and
// every unsynced byte for the retried closing. Only a full disk loses bytes:
// the file is closed then, and every later write or closing fails with 52
// until the next opening, so a listing with a lost tail never completes.
//
// A FIFO or a device takes the bytes one at a time, and a retry after it
// failed sends only what it had not taken yet. One that takes nothing for
// 10 seconds is a drive that is not ready (71), so that a reader that
// stopped reading never holds the program for good.
//
// While the file is open, a termination signal after the first cannot end
// the program (program_end.h): it ends by the first once the file is
// written and closed.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/channels/host.h"
#include "console/output_channel.h"

namespace lexiphon {

class ListFile final : public OutputChannel {
 public:
  static constexpr std::size_t kBlockSize = 512;
  // Room kept for the stored bytes: the longest listing (2187 words, 27045
  // bytes) fits, so that storing a block never copies what came before.
  static constexpr std::size_t kStoredRoom = 64 * kBlockSize;
  // A FIFO or device that takes no byte for this long is not ready.
  static constexpr int kPatienceMilliseconds = 10'000;

  explicit ListFile(Host& host, int patienceMilliseconds = kPatienceMilliseconds)
      : host_(host), patience_(patienceMilliseconds) {}
  ListFile(const ListFile&) = delete;
  ListFile& operator=(const ListFile&) = delete;
  ~ListFile();

  // OpenListFile: resolves the name and opens the file for appending.
  void Open(std::string_view name);
  // A text that fits into the block is only copied there: a listing writes
  // thousands of one-letter texts, and a caller that knows it writes to the
  // list file has this inline.
  void WriteText(std::string_view text) override {
    if (TakesBlocks() && text.size() <= kBlockSize - bufferSize_) {
      std::copy(text.begin(), text.end(), buffer_.data() + bufferSize_);
      bufferSize_ += text.size();
      return;
    }
    WriteTextThroughBlocks(text);
  }
  void WriteLine(std::string_view text) override {
    WriteText(text);
    WriteText("\r\n");
  }
  // CloseListFile: sends what the buffer holds, makes sure the bytes (and
  // the name of a file that the opening created) are on the disk, and closes
  // the file. Does nothing when the file is closed; fails with 52 when a
  // full disk lost bytes of the listing.
  void Close() override;
  bool IsOpen() const override { return state_ == State::Open; }
  void BeginOperation() override {
    mark_.storedSize = stored_.size();
    mark_.bufferSize = bufferSize_;
    mark_.streamPosition = streamPosition_;
  }

  // The name after resolving, as "C:\LISTS\LIST.TXT"; empty before the first
  // successful resolving.
  const std::string& FullName() const { return fullName_; }

 private:
  enum class State : std::uint8_t { Closed, Open, Lost };
  struct Mark {
    // The buffer is not copied: until a block is sent it only grows, and a
    // sent block begins with what it held at the mark.
    std::size_t storedSize = 0;
    std::size_t bufferSize = 0;
    std::int64_t streamPosition = 0;
  };

  // A disk file that is open: its bytes go through the block.
  bool TakesBlocks() const { return state_ == State::Open && !device_; }
  std::string_view Buffered() const { return {buffer_.data(), bufferSize_}; }
  void WriteTextThroughBlocks(std::string_view text);
  void SendBlock();
  void SendDeviceByte(char byte);
  void TakeBack();
  void StoreAt(std::int64_t offset, std::string_view bytes);
  void CloseFile();
  void CloseDevice();
  [[noreturn]] void LoseBytes();
  void SetState(State state);
  void Forget();

  Host& host_;
  int patience_;
  State state_ = State::Closed;
  std::string fullName_;
  int file_ = -1;
  // The directory's handle when the opening created the file.
  int createdIn_ = -1;
  // A FIFO or a device; a parallel printer port among them.
  bool device_ = false;
  bool port_ = false;
  // The bytes of this listing that the device took, and the bytes that the
  // listing has produced for it so far: after a failed attempt the retry
  // produces again what the device had already taken, and skips it.
  std::int64_t streamTaken_ = 0;
  std::int64_t streamPosition_ = 0;
  // Where this listing's first byte goes, and every byte sent to the disk
  // since then: a sync that fails may have lost any of them, and the retried
  // closing writes them all again.
  std::int64_t start_ = 0;
  std::string stored_;
  bool storeAgain_ = false;
  // The block that is being filled.
  std::array<char, kBlockSize> buffer_{};
  std::size_t bufferSize_ = 0;
  Mark mark_;
};

}  // namespace lexiphon
