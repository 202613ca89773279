#include "console/channels/list_file.h"

#include <algorithm>
#include <cerrno>

#include "console/channels/descriptor.h"
#include "console/channels/errno_map.h"
#include "console/channels/file_names.h"

namespace lexiphon {
namespace {

// Older editors end a text with this byte; a listing goes over it.
constexpr char kEndMark = 26;
// How far from the end such a mark is looked for.
constexpr std::int64_t kEndMarkReach = 128;

[[noreturn]] void Fail(ErrorNumber number) { throw OutputFailure{number}; }

ErrorNumber DeviceWordError(const std::string& word) {
  // PIPE and the serial ports name nothing that exists here.
  if (word == "PIPE" || word == "COM1" || word == "COM2") return errors::kDeviceUnavailable;
  return errors::kBadFileMode;
}

bool IsRefusal(SystemError error) { return error == EACCES || error == EPERM; }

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
  OpenResolved(resolved);
}

void ListFile::OpenResolved(const ResolvedName& resolved) {
  SystemPath path = LocateListFile(resolved, host_);
  HostResult<int> opened = host_.OpenDirectory(path.directory);
  if (!opened.Ok()) Fail(OpeningError(opened.error));
  Descriptor directory(host_, opened.value);
  Forget();
  file_ = AcceptFile(directory.get(), path, OpenForAppending(directory.get(), path));
  state_ = State::Open;
}

int ListFile::OpenForAppending(int directory, const SystemPath& path) {
  HostResult<int> opened = host_.OpenAt(directory, path.entry, OpenMode::ReadWrite);
  if (opened.Ok()) return opened.value;
  return AnswerRefusal(directory, path, opened.error, false);
}

int ListFile::AnswerRefusal(int directory, const SystemPath& path, SystemError error,
                            bool created) {
  if (error == ENOENT) {
    if (created) Fail(errors::kFileNotFound);
    Create(directory, path);
    HostResult<int> again = host_.OpenAt(directory, path.entry, OpenMode::ReadWrite);
    if (again.Ok()) return again.value;
    return AnswerRefusal(directory, path, again.error, true);
  }
  if (IsRefusal(error)) {
    // Writing alone would do for a listing, but finding where it goes needs
    // reading: a file that grants only writing is refused all the same.
    HostResult<int> writing = host_.OpenAt(directory, path.entry, OpenMode::WriteOnly);
    if (writing.Ok()) {
      host_.Close(writing.value);
      Fail(errors::kPathFileAccessError);
    }
    Fail(IsRefusal(writing.error) ? errors::kPathFileAccessError : OpeningError(writing.error));
  }
  if (error == ENXIO) {
    // A socket answers like a device without a driver, but is refused as a
    // file that cannot take a listing.
    HostResult<FileStatus> status = host_.StatusOfPath(path.Joined());
    if (status.Ok() && status.value.kind == FileKind::Socket) Fail(errors::kPathFileAccessError);
  }
  Fail(OpeningError(error));
}

void ListFile::Create(int directory, const SystemPath& path) {
  HostResult<int> created = host_.OpenAt(directory, path.entry, OpenMode::CreateNew);
  if (!created.Ok()) {
    if (created.error == EEXIST) return;  // made by another meanwhile: open that one
    bool noFreeEntries = false;
    if (created.error == ENOSPC) {
      HostResult<std::uint64_t> free = host_.FreeEntries(directory);
      noFreeEntries = free.Ok() && free.value == 0;
    }
    Fail(CreationError(created.error, noFreeEntries));
  }
  if (SystemError closing = host_.Close(created.value); closing != 0) Fail(OpeningError(closing));
}

// Decides by the kind of file what the opened name can be, and prepares
// it: the append position of a disk file, a device set to pass every byte.
int ListFile::AcceptFile(int directory, const SystemPath& path, int opened) {
  Descriptor file(host_, opened);
  HostResult<FileStatus> status = host_.Status(file.get());
  if (!status.Ok()) Fail(OpeningError(status.error));
  switch (status.value.kind) {
    case FileKind::Regular: {
      // Two programs must never interleave their listings in one file.
      if (SystemError locking = host_.Lock(file.get()); locking != 0) Fail(OpeningError(locking));
      std::int64_t position = AppendPosition(file.get(), status.value.size);
      int kept = file.Keep();
      start_ = position;
      return kept;
    }
    case FileKind::Fifo: {
      // Opened for reading too, the FIFO would be its own reader and the
      // listing would vanish into it: it is written from a writing end only,
      // which opens only while a reader is there.
      HostResult<int> writer = host_.OpenAt(directory, path.entry, OpenMode::WriteOnly);
      if (!writer.Ok()) Fail(OpeningError(writer.error));
      file.Replace(writer.value);
      [[fallthrough]];
    }
    case FileKind::CharacterDevice: {
      SystemError raw = host_.MakeRaw(file.get());
      if (raw != 0 && raw != ENOTTY) Fail(errors::kDeviceIoError);
      if (host_.SetBlocking(file.get()) != 0) Fail(errors::kDeviceIoError);
      int kept = file.Keep();
      device_ = true;
      return kept;
    }
    default:
      // A disk device, a socket or a directory never takes a listing.
      Fail(errors::kPathFileAccessError);
  }
}

// Just after the last byte, or over the first end mark among the last 128
// bytes. What followed such a mark was never part of the text: it is cut
// off, so that the file ends where the new listing ends.
std::int64_t ListFile::AppendPosition(int file, std::int64_t size) {
  const std::int64_t from = std::max<std::int64_t>(0, size - kEndMarkReach);
  std::string tail(static_cast<std::size_t>(size - from), '\0');
  std::size_t got = 0;
  while (got < tail.size()) {
    HostResult<std::size_t> read = host_.ReadAt(file, tail.data() + got, tail.size() - got,
                                                from + static_cast<std::int64_t>(got));
    if (!read.Ok()) Fail(OpeningError(read.error));
    if (read.value == 0) break;
    got += read.value;
  }
  tail.resize(got);
  std::size_t mark = tail.find(kEndMark);
  if (mark == std::string::npos) return from + static_cast<std::int64_t>(got);
  std::int64_t position = from + static_cast<std::int64_t>(mark);
  if (SystemError cutting = host_.Truncate(file, position); cutting != 0)
    Fail(OpeningError(cutting));
  return position;
}

void ListFile::BeginOperation() {
  mark_.storedSize = stored_.size();
  mark_.buffer = buffer_;
}

void ListFile::WriteText(std::string_view text) {
  if (state_ != State::Open) Fail(errors::kBadFileNameOrNumber);
  for (char byte : text) Put(byte);
}

void ListFile::WriteLine(std::string_view text) {
  WriteText(text);
  WriteText("\r\n");
}

void ListFile::Put(char byte) {
  if (device_) {
    SendDeviceByte(byte);
    return;
  }
  if (buffer_.size() == kBlockSize) SendBlock();
  buffer_ += byte;
}

void ListFile::SendBlock() {
  const std::int64_t offset = start_ + static_cast<std::int64_t>(stored_.size());
  HostResult<std::size_t> written = host_.WriteAt(file_, buffer_.data(), buffer_.size(), offset);
  if (!written.Ok()) {
    if (IsDiskFull(written.error)) LoseBytes();
    TakeBack();
    Fail(StoringError(written.error));
  }
  if (written.value < buffer_.size()) LoseBytes();
  stored_ += buffer_;
  buffer_.clear();
}

// The block stays unsent, and what the failed attempt had added to it comes
// out again: its retry writes those bytes exactly once.
void ListFile::TakeBack() {
  stored_.resize(std::min(stored_.size(), mark_.storedSize));
  buffer_ = mark_.buffer;
}

void ListFile::SendDeviceByte(char byte) {
  HostResult<std::size_t> written = host_.Write(file_, &byte, 1);
  if (!written.Ok()) {
    if (IsDiskFull(written.error)) LoseBytes();
    Fail(StoringError(written.error));
  }
  if (written.value == 0) LoseBytes();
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
  if (!buffer_.empty()) StoreAt(start_ + static_cast<std::int64_t>(stored_.size()), buffer_);
  if (SystemError syncing = host_.Sync(file_); syncing != 0) {
    if (IsDiskFull(syncing)) LoseBytes();
    storeAgain_ = true;
    Fail(StoringError(syncing));
  }
  const int file = file_;
  Forget();
  state_ = State::Closed;
  // The bytes are on the disk: a failure now is reported, but a retried
  // closing has nothing left to store.
  if (SystemError closing = host_.Close(file); closing != 0) {
    if (IsDiskFull(closing)) state_ = State::Lost;
    Fail(StoringError(closing));
  }
}

void ListFile::CloseDevice() {
  const int file = file_;
  Forget();
  state_ = State::Closed;
  host_.RestoreTerminal(file);
  if (SystemError closing = host_.Close(file); closing != 0) Fail(StoringError(closing));
}

// A full disk: what it stored stays in the file, the rest of the listing is
// lost, and the file is closed.
void ListFile::LoseBytes() {
  host_.Close(file_);
  Forget();
  state_ = State::Lost;
  Fail(errors::kDiskFull);
}

void ListFile::Forget() {
  file_ = -1;
  device_ = false;
  stored_.clear();
  storeAgain_ = false;
  buffer_.clear();
  mark_ = Mark{};
}

}  // namespace lexiphon
