#include "console/channels/list_file/list_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "console/channels/device_writer.h"
#include "console/channels/errno_map.h"
#include "console/channels/fail.h"
#include "console/channels/list_file/file_names.h"
#include "console/channels/list_file/list_file_opening.h"
#include "console/program_end.h"

namespace lexiphon {
namespace {

ErrorNumber DeviceWordError(const std::string& word) {
  // PIPE and the serial ports name nothing that exists here.
  if (word == "PIPE" || word == "COM1" || word == "COM2") return errors::kDeviceUnavailable;
  return errors::kBadFileMode;
}

}  // namespace

ListFile::~ListFile() {
  // Whatever ended the run, what the listing produced goes to the disk.
  try {
    Close();
  } catch (const OutputFailure&) {
    // Nothing more can be done for the file here.
  }
}

void ListFile::Open(std::string_view name) {
  ResolvedName resolved = ResolveListFileName(name, [this] { return host_.CurrentDirectory(); });
  if (resolved.error != 0) Fail(resolved.error);
  if (state_ == State::Open) Fail(errors::kFileAlreadyOpen);
  fullName_ = resolved.fullName;
  if (!resolved.deviceWord.empty()) Fail(DeviceWordError(resolved.deviceWord));
  if (resolved.drive != 'C') Fail(errors::kDeviceUnavailable);
  if (resolved.namesDirectory) Fail(errors::kPathFileAccessError);
  SystemPath path = LocateListFile(resolved, host_);
  OpenedListFile opened = OpenListFileAt(host_, path);
  Forget();
  file_ = opened.file;
  createdIn_ = opened.createdIn;
  start_ = opened.start;
  device_ = opened.stream;
  port_ = device_ && host_.PrinterStatus(file_).Ok();
  if (!device_) stored_.reserve(kStoredRoom);
  SetState(State::Open);
}

// A block goes to the disk when it is full and one more byte comes, so that
// the closing always has a last block to send.
void ListFile::WriteTextThroughBlocks(std::string_view text) {
  if (state_ != State::Open) Fail(errors::kBadFileNameOrNumber);
  if (device_) {
    for (char byte : text) SendDeviceByte(byte);
    return;
  }
  while (!text.empty()) {
    if (bufferSize_ == kBlockSize) SendBlock();
    const std::size_t taken = std::min(kBlockSize - bufferSize_, text.size());
    std::memcpy(buffer_.data() + bufferSize_, text.data(), taken);
    bufferSize_ += taken;
    text.remove_prefix(taken);
  }
}

void ListFile::SendBlock() {
  const std::int64_t offset = start_ + static_cast<std::int64_t>(stored_.size());
  HostResult<std::size_t> written = host_.WriteAt(file_, buffer_.data(), bufferSize_, offset);
  if (!written.Ok()) {
    if (IsDiskFull(written.error)) LoseBytes();
    TakeBack();
    Fail(StoringError(written.error));
  }
  if (written.value < bufferSize_) LoseBytes();
  stored_ += Buffered();
  bufferSize_ = 0;
}

// The block stays unsent, and what the failed attempt had added to it comes
// out again: its retry writes those bytes exactly once. A block that the
// attempt did send began with the buffer as it was at the mark, so the
// buffer is taken back from what was stored.
void ListFile::TakeBack() {
  if (stored_.size() > mark_.storedSize) {
    stored_.copy(buffer_.data(), mark_.bufferSize, mark_.storedSize);
    bufferSize_ = mark_.bufferSize;
    stored_.resize(mark_.storedSize);
  } else {
    bufferSize_ = std::min(bufferSize_, mark_.bufferSize);
  }
}

void ListFile::SendDeviceByte(char byte) {
  if (streamPosition_ < streamTaken_) {
    ++streamPosition_;  // taken by an attempt that failed later
    return;
  }
  const DeviceResult sent = SendByteToDevice(host_, file_, byte, patience_, port_);
  switch (sent.answer) {
    case DeviceAnswer::Taken:
      ++streamTaken_;
      ++streamPosition_;
      return;
    case DeviceAnswer::Refused:
      LoseBytes();
    case DeviceAnswer::NothingTaken:
      streamPosition_ = mark_.streamPosition;
      Fail(errors::kDiskNotReady);
    case DeviceAnswer::Failed:
      if (IsDiskFull(sent.error)) LoseBytes();
      streamPosition_ = mark_.streamPosition;
      Fail(StoringError(sent.error));
  }
}

void ListFile::Close() {
  if (state_ == State::Closed) return;
  if (state_ == State::Lost) Fail(errors::kBadFileNameOrNumber);
  if (device_) {
    CloseDevice();
  } else {
    CloseFile();
  }
}

void ListFile::StoreAt(std::int64_t offset, std::string_view bytes) {
  HostResult<std::size_t> written = host_.WriteAt(file_, bytes.data(), bytes.size(), offset);
  if (!written.Ok()) {
    if (IsDiskFull(written.error)) LoseBytes();
    Fail(StoringError(written.error));
  }
  if (written.value < bytes.size()) LoseBytes();
}

// The buffer is kept until the sync has put it on the disk. After a failed
// sync the system may have dropped any byte that was not yet on the disk, so
// the retried closing writes the whole listing again before syncing.
void ListFile::CloseFile() {
  if (storeAgain_ && !stored_.empty()) StoreAt(start_, stored_);
  storeAgain_ = false;
  if (bufferSize_ != 0) StoreAt(start_ + static_cast<std::int64_t>(stored_.size()), Buffered());
  if (SystemError syncing = host_.Sync(file_); syncing != 0) {
    if (IsDiskFull(syncing)) LoseBytes();
    storeAgain_ = true;
    Fail(StoringError(syncing));
  }
  // A new file's name is on the disk only once its directory is: until then
  // a power cut could lose the whole listing.
  if (createdIn_ >= 0) {
    if (SystemError syncing = host_.SyncDirectory(createdIn_, file_); syncing != 0) {
      Fail(StoringError(syncing));
    }
  }
  const int file = file_;
  const int directory = std::exchange(createdIn_, -1);
  Forget();
  SetState(State::Closed);
  // The bytes are on the disk: a failure now is reported, but a retried
  // closing has nothing left to store.
  const SystemError closing = host_.Close(file);
  if (directory >= 0) host_.Close(directory);
  if (closing != 0) {
    if (IsDiskFull(closing)) SetState(State::Lost);
    Fail(StoringError(closing));
  }
}

void ListFile::CloseDevice() {
  const int file = file_;
  Forget();
  SetState(State::Closed);
  if (SystemError closing = host_.Close(file); closing != 0) Fail(StoringError(closing));
}

// A full disk: what it stored stays in the file, the rest of the listing is
// lost, and the file is closed.
void ListFile::LoseBytes() {
  host_.Close(file_);
  Forget();
  SetState(State::Lost);
  Fail(errors::kDiskFull);
}

// While the file is open, no signal but the first can end the program.
void ListFile::SetState(State state) {
  state_ = state;
  NoteListFileOpen(state == State::Open);
}

void ListFile::Forget() {
  file_ = -1;
  if (createdIn_ >= 0) host_.Close(std::exchange(createdIn_, -1));
  device_ = false;
  port_ = false;
  streamTaken_ = 0;
  streamPosition_ = 0;
  stored_.clear();
  storeAgain_ = false;
  bufferSize_ = 0;
  mark_ = Mark{};
}

}  // namespace lexiphon
