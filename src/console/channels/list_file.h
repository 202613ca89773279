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
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/channels/host.h"
#include "console/output_channel.h"

namespace lexiphon {

struct ResolvedName;
struct SystemPath;

class ListFile final : public OutputChannel {
 public:
  static constexpr std::size_t kBlockSize = 512;

  explicit ListFile(Host& host) : host_(host) {}
  ListFile(const ListFile&) = delete;
  ListFile& operator=(const ListFile&) = delete;
  ~ListFile();

  // OpenListFile: resolves the name and opens the file for appending.
  void Open(std::string_view name);
  void WriteText(std::string_view text) override;
  void WriteLine(std::string_view text) override;
  // CloseListFile: sends what the buffer holds, makes sure the bytes are on
  // the disk, and closes the file. Does nothing when the file is closed;
  // fails with 52 when a full disk lost bytes of the listing.
  void Close() override;
  bool IsOpen() const override { return state_ == State::Open; }
  void BeginOperation() override;

  // The name after resolving, as "C:\LISTS\LIST.TXT"; empty before the first
  // successful resolving.
  const std::string& FullName() const { return fullName_; }

 private:
  enum class State : std::uint8_t { Closed, Open, Lost };
  struct Mark {
    std::size_t storedSize = 0;
    std::string buffer;
  };

  void OpenResolved(const ResolvedName& resolved);
  int OpenForAppending(int directory, const SystemPath& path);
  int AnswerRefusal(int directory, const SystemPath& path, SystemError error, bool created);
  void Create(int directory, const SystemPath& path);
  int AcceptFile(int directory, const SystemPath& path, int file);
  std::int64_t AppendPosition(int file, std::int64_t size);
  void Put(char byte);
  void SendBlock();
  void SendDeviceByte(char byte);
  void TakeBack();
  void StoreAt(std::int64_t offset, std::string_view bytes);
  void CloseFile();
  void CloseDevice();
  [[noreturn]] void LoseBytes();
  void Forget();

  Host& host_;
  State state_ = State::Closed;
  std::string fullName_;
  int file_ = -1;
  bool device_ = false;
  // Where this listing's first byte goes, and every byte sent to the disk
  // since then: a sync that fails may have lost any of them, and the retried
  // closing writes them all again.
  std::int64_t start_ = 0;
  std::string stored_;
  bool storeAgain_ = false;
  std::string buffer_;
  Mark mark_;
};

}  // namespace lexiphon
