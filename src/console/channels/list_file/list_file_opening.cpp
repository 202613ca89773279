#include "console/channels/list_file/list_file_opening.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "console/channels/descriptor.h"
#include "console/channels/destination_kinds.h"
#include "console/channels/errno_map.h"
#include "console/channels/fail.h"
#include "console/channels/list_file/list_destination.h"
#include "console/channels/path_walk.h"

namespace lexiphon {
namespace {

// Older editors end a text with this byte; a listing goes over it.
constexpr char kEndMark = 26;
// How far from the end such a mark is looked for.
constexpr std::int64_t kEndMarkReach = 128;

constexpr OpeningNumbers kOpeningNumbers{errors::kPermissionDenied, OpeningError};

bool IsRefusal(SystemError error) { return error == EACCES || error == EPERM; }

class Opening {
 public:
  Opening(Host& host, const SystemPath& path) : host_(host), path_(path) {}

  OpenedListFile Run();

 private:
  WalkTarget Look() {
    return LookAtEntry(host_, directory_.get(), directoryStatus_, path_.entry, kOpeningNumbers);
  }
  void Create();
  bool SwappedForLink(const WalkTarget& entry, SystemError error);
  int OpenDiskFile(const WalkTarget& entry);
  int OpenStream(const WalkTarget& entry);
  void Accept(int file, ListDestination planned);
  std::int64_t AppendPosition(int file, std::int64_t size);

  Host& host_;
  const SystemPath& path_;
  Descriptor directory_{host_, -1};
  FileStatus directoryStatus_;
  bool created_ = false;
  OpenedListFile opened_;
};

OpenedListFile Opening::Run() {
  directory_.Replace(
      OpenDirectoryOnPath(host_, path_.directory, directoryStatus_, kOpeningNumbers));
  // Nothing is created or opened among the kernel's settings.
  HostResult<std::int64_t> type = host_.FileSystemType(directory_.get());
  if (!type.Ok()) Fail(OpeningError(type.error));
  if (IsKernelFileSystem(type.value)) Fail(errors::kPathFileAccessError);
  WalkTarget entry = Look();
  if (!entry.exists) {
    Create();
    entry = Look();
    if (!entry.exists) Fail(errors::kFileNotFound);
  }
  // Refused by what it is, before it is even opened: opening some devices
  // already does something.
  const ListDestination planned = ClassifyListDestination(entry.status);
  if (planned == ListDestination::Refused) Fail(errors::kPathFileAccessError);
  const int file = planned == ListDestination::DiskFile ? OpenDiskFile(entry) : OpenStream(entry);
  Accept(file, planned);
  if (created_) opened_.createdIn = directory_.Keep();
  return opened_;
}

void Opening::Create() {
  HostResult<int> made =
      host_.OpenAt(directory_.get(), path_.entry, OpenMode::CreateNew, LinkRule::NoFollow);
  if (!made.Ok()) {
    if (made.error == EEXIST) return;  // made by another meanwhile: open that one
    bool noFreeEntries = false;
    if (made.error == ENOSPC) {
      HostResult<std::uint64_t> free = host_.FreeEntries(directory_.get());
      noFreeEntries = free.Ok() && free.value == 0;
    }
    Fail(CreationError(made.error, noFreeEntries));
  }
  created_ = true;
  if (SystemError closing = host_.Close(made.value); closing != 0) Fail(OpeningError(closing));
}

// A file is opened without following a link: refused with ELOOP, it was
// swapped for one since it was looked at.
bool Opening::SwappedForLink(const WalkTarget& entry, SystemError error) {
  if (error != ELOOP) return false;
  HostResult<FileStatus> now =
      host_.StatusAt(entry.In(directory_.get()), entry.name, LinkRule::NoFollow);
  return now.Ok() && now.value.kind == FileKind::SymbolicLink;
}

int Opening::OpenDiskFile(const WalkTarget& entry) {
  const int directory = entry.In(directory_.get());
  HostResult<int> opened =
      host_.OpenAt(directory, entry.name, OpenMode::ReadWrite, LinkRule::NoFollow);
  if (opened.Ok()) return opened.value;
  if (opened.error == ENOENT) Fail(errors::kFileNotFound);
  if (SwappedForLink(entry, opened.error)) Fail(errors::kPermissionDenied);
  if (!IsRefusal(opened.error)) Fail(OpeningError(opened.error));
  // Writing alone would do for a listing, but finding where it goes needs
  // reading: a file that grants only writing is refused all the same.
  HostResult<int> writing =
      host_.OpenAt(directory, entry.name, OpenMode::WriteOnly, LinkRule::NoFollow);
  if (writing.Ok()) {
    host_.Close(writing.value);
    Fail(errors::kPathFileAccessError);
  }
  Fail(IsRefusal(writing.error) ? errors::kPathFileAccessError : OpeningError(writing.error));
}

// Opened for reading too, a FIFO would be its own reader and the listing
// would vanish into it: it is written from its writing end only.
int Opening::OpenStream(const WalkTarget& entry) {
  HostResult<int> opened =
      host_.OpenAt(entry.In(directory_.get()), entry.name, OpenMode::WriteOnly, LinkRule::NoFollow);
  if (opened.Ok()) return opened.value;
  if (opened.error == ENXIO && entry.status.kind == FileKind::Fifo) Fail(errors::kDiskNotReady);
  if (SwappedForLink(entry, opened.error)) Fail(errors::kPermissionDenied);
  Fail(OpeningError(opened.error));
}

// What was opened must still be what was looked at; a disk file is locked
// and its append position found.
void Opening::Accept(int opened, ListDestination planned) {
  Descriptor file(host_, opened);
  HostResult<FileStatus> status = host_.Status(file.get());
  if (!status.Ok()) Fail(OpeningError(status.error));
  if (ClassifyListDestination(status.value) != planned) Fail(errors::kPathFileAccessError);
  if (planned == ListDestination::DiskFile) {
    HostResult<std::int64_t> type = host_.FileSystemType(file.get());
    if (!type.Ok()) Fail(OpeningError(type.error));
    if (IsKernelFileSystem(type.value)) Fail(errors::kPathFileAccessError);
    // The program's own output: the screen would be written into the
    // listing. It is in use, as by another program.
    if (host_.IsProgramOutput(file.get())) Fail(errors::kPermissionDenied);
    // Two programs must never interleave their listings in one file.
    if (SystemError locking = host_.Lock(file.get()); locking != 0) Fail(OpeningError(locking));
    opened_.start = AppendPosition(file.get(), status.value.size);
  }
  opened_.stream = planned == ListDestination::Stream;
  opened_.file = file.Keep();
}

// Just after the last byte, or over the first end mark among the last 128
// bytes. What followed such a mark was never part of the text: it is cut
// off, so that the file ends where the new listing ends.
std::int64_t Opening::AppendPosition(int file, std::int64_t size) {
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

}  // namespace

OpenedListFile OpenListFileAt(Host& host, const SystemPath& path) {
  return Opening(host, path).Run();
}

}  // namespace lexiphon
