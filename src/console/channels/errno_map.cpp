#include "console/channels/errno_map.h"

#include <cerrno>

namespace lexiphon {
namespace {

// What the disk itself reports, the same whatever the call.
ErrorNumber DiskReport(SystemError error) {
  switch (error) {
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return errors::kPermissionDenied;
    case ENOMEDIUM:
      return errors::kDiskNotReady;
    case EUCLEAN:
    case EBADMSG:
      return errors::kDiskMediaError;
    case ENXIO:
    case ENODEV:
      return errors::kDeviceUnavailable;
    case EIO:
      return errors::kDeviceIoError;
    default:
      return 0;
  }
}

// The status lines of a parallel port (linux/lp.h): both are active when set.
constexpr int kPortSelected = 0x10;
constexpr int kPortNoError = 0x08;

}  // namespace

bool IsDiskFull(SystemError error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

ErrorNumber OpeningError(SystemError error) {
  if (ErrorNumber report = DiskReport(error); report != 0) return report;
  if (IsDiskFull(error)) return errors::kDiskFull;
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return errors::kPathNotFound;
    case ENAMETOOLONG:
      return errors::kBadFileName;
    case EWOULDBLOCK:
      return errors::kPermissionDenied;
    case EMFILE:
    case ENFILE:
      return errors::kTooManyFiles;
    default:
      // EACCES, EPERM, EISDIR and whatever else refuses the file.
      return errors::kPathFileAccessError;
  }
}

ErrorNumber CreationError(SystemError error, bool noFreeEntries) {
  if (error == ENOSPC && noFreeEntries) return errors::kTooManyFiles;
  return OpeningError(error);
}

ErrorNumber StoringError(SystemError error) {
  if (IsDiskFull(error)) return errors::kDiskFull;
  if (ErrorNumber report = DiskReport(error); report != 0) return report;
  // A write refused without a report from the device.
  if (error == EACCES || error == EPERM) return errors::kPathFileAccessError;
  return errors::kDeviceIoError;
}

ErrorNumber PrinterWriteError(SystemError error) {
  switch (error) {
    case ENOSPC:
      return errors::kOutOfPaper;
    case EPIPE:
    case EIO:
      return errors::kDeviceFault;
    default:
      return errors::kDeviceIoError;
  }
}

ErrorNumber PrinterPortError(bool statusKnown, int status) {
  if (!statusKnown) return errors::kDeviceFault;
  if ((status & kPortSelected) == 0) return errors::kDeviceTimeout;
  if ((status & kPortNoError) == 0) return errors::kDeviceFault;
  return errors::kDeviceTimeout;  // on-line, no error, and still busy
}

}  // namespace lexiphon
