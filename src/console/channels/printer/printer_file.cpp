#include "console/channels/printer/printer_file.h"

#include <cerrno>
#include <utility>

#include "console/channels/descriptor.h"
#include "console/channels/destination_kinds.h"
#include "console/channels/errno_map.h"
#include "console/channels/fail.h"
#include "console/channels/printer/printer_path.h"

namespace lexiphon {
namespace {

// Writing or syncing the printout.
ErrorNumber StoringFailure(SystemError error) {
  return IsDiskFull(error) ? errors::kOutOfPaper : PrinterWriteError(error);
}

// Nothing is printed into the kernel's settings, whatever a link names: the
// file itself is looked at too, a bind mount may have put it under an
// ordinary name.
void RefuseKernelFiles(Host& host, int file) {
  HostResult<std::int64_t> type = host.FileSystemType(file);
  if (!type.Ok() || IsKernelFileSystem(type.value)) Fail(errors::kDeviceUnavailable);
}

}  // namespace

PrinterFile::~PrinterFile() {
  try {
    Close();
  } catch (const OutputFailure&) {
    // Nothing more can be done for the printout here.
  }
  Release();
}

void PrinterFile::Open() {
  PrinterPlace place = WalkPrinterPath(host_, path_);
  bool created = false;
  HostResult<int> file;
  if (place.node.exists) {
    if (place.node.status.kind != FileKind::Regular) Fail(errors::kDeviceUnavailable);
    file = host_.OpenAt(place.NodeDirectory(), place.node.name, OpenMode::WriteOnly,
                        LinkRule::NoFollow);
  } else {
    file = host_.OpenAt(place.directory.get(), place.name, OpenMode::CreateNew, LinkRule::NoFollow);
    created = file.Ok();
  }
  if (!file.Ok()) Fail(errors::kDeviceUnavailable);
  Descriptor printout(host_, file.value);
  HostResult<FileStatus> made = host_.Status(printout.get());
  if (!made.Ok() || made.value.kind != FileKind::Regular) {
    Fail(errors::kDeviceUnavailable);
  }
  RefuseKernelFiles(host_, printout.get());
  // The program's own output or error output: in use, like a file that
  // another program is printing into.
  if (host_.IsProgramOutput(printout.get())) Fail(errors::kDeviceTimeout);
  // Another program printing or listing into this file: not ready, until it
  // has finished.
  if (SystemError locking = host_.Lock(printout.get()); locking != 0) {
    Fail(locking == EWOULDBLOCK ? errors::kDeviceTimeout : errors::kDeviceUnavailable);
  }
  start_ = made.value.size;
  printout_.clear();
  storeAgain_ = false;
  file_ = printout.Keep();
  if (created) createdIn_ = place.directory.Keep();
}

void PrinterFile::Send(char byte) {
  if (file_ < 0) Open();
  const std::int64_t offset = start_ + static_cast<std::int64_t>(printout_.size());
  HostResult<std::size_t> written = host_.WriteAt(file_, &byte, 1, offset);
  if (!written.Ok()) Fail(StoringFailure(written.error));
  if (written.value == 0) Fail(errors::kOutOfPaper);
  printout_ += byte;
}

void PrinterFile::Store(std::int64_t offset, const std::string& bytes) {
  HostResult<std::size_t> written = host_.WriteAt(file_, bytes.data(), bytes.size(), offset);
  if (!written.Ok()) Fail(StoringFailure(written.error));
  if (written.value < bytes.size()) Fail(errors::kOutOfPaper);
}

void PrinterFile::EndPrintout() {
  if (file_ < 0) return;
  if (storeAgain_) Store(start_, printout_);
  storeAgain_ = false;
  if (SystemError syncing = host_.Sync(file_); syncing != 0) {
    storeAgain_ = true;
    Fail(StoringFailure(syncing));
  }
  if (createdIn_ >= 0) {
    if (SystemError syncing = host_.SyncDirectory(createdIn_, file_); syncing != 0) {
      Fail(StoringFailure(syncing));
    }
  }
  // The printout is on the disk: a failing close is reported, but a retried
  // end finds nothing left to do.
  const int file = std::exchange(file_, -1);
  Release();
  if (SystemError closing = host_.Close(file); closing != 0) Fail(StoringFailure(closing));
}

void PrinterFile::Release() {
  if (file_ >= 0) host_.Close(std::exchange(file_, -1));
  if (createdIn_ >= 0) host_.Close(std::exchange(createdIn_, -1));
  printout_.clear();
  storeAgain_ = false;
}

}  // namespace lexiphon
