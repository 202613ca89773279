#include "console/channels/printer/printer_path.h"

#include "console/channels/destination_kinds.h"
#include "console/channels/fail.h"
#include "console/channels/path_parts.h"
#include "console/error_numbers.h"

namespace lexiphon {
namespace {

ErrorNumber Unavailable(SystemError) { return errors::kDeviceUnavailable; }

// A trap of a directory, or any other failure on the way.
constexpr OpeningNumbers kWalkNumbers{errors::kDeviceUnavailable, Unavailable};

// The walk starts at the root: a relative path is taken from the working
// directory.
std::string AbsolutePath(Host& host, const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  HostResult<std::string> here = host.CurrentDirectory();
  if (!here.Ok()) Fail(errors::kDeviceUnavailable);
  return here.value + "/" + path;
}

// Nothing is printed into the kernel's settings and state. Of the kernel's
// own file systems only devpts holds something a printout may go to: the
// pseudo-terminals' user sides.
void RefuseKernelFiles(Host& host, const PrinterPlace& place) {
  HostResult<std::int64_t> type = host.FileSystemType(place.directory.get());
  if (!type.Ok()) Fail(errors::kDeviceUnavailable);
  if (!IsKernelFileSystem(type.value)) return;
  const bool terminal = place.node.exists && IsTerminalDevice(place.node.status);
  if (!terminal || !IsTerminalFileSystem(type.value)) Fail(errors::kDeviceUnavailable);
}

}  // namespace

PrinterPlace WalkPrinterPath(Host& host, const std::string& path) {
  const PathPlace parts = PlaceOf(AbsolutePath(host, path));
  PrinterPlace place(host);
  FileStatus directoryStatus;
  place.directory.Replace(
      OpenDirectoryOnPath(host, parts.directory, directoryStatus, kWalkNumbers));
  place.name = parts.entry;
  place.node = LookAtEntry(host, place.directory.get(), directoryStatus, parts.entry, kWalkNumbers);
  RefuseKernelFiles(host, place);
  return place;
}

bool SameNode(const FileStatus& opened, const FileStatus& judged) {
  return opened.kind == judged.kind && opened.owner == judged.owner &&
         opened.deviceMajor == judged.deviceMajor && opened.deviceMinor == judged.deviceMinor;
}

}  // namespace lexiphon
