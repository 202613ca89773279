// The numbers that name an output failure, each with its message: the one
// table that the channels raise from, the FatalReport prints from and the
// disk recovery screen chooses its texts by.
#pragma once

#include <cstdint>
#include <string_view>

namespace lexiphon {

using ErrorNumber = std::int16_t;

// Thrown by a channel operation that fails.
struct OutputFailure {
  ErrorNumber number;
};

// One row of the table. It stands for its number wherever an ErrorNumber is
// expected, so a name reads as the number it is.
struct ErrorKind {
  ErrorNumber number;
  std::string_view message;
  constexpr operator ErrorNumber() const { return number; }  // NOLINT: a name for a number
};

namespace errors {
inline constexpr ErrorKind kDeviceTimeout{24, "Device timeout"};
inline constexpr ErrorKind kDeviceFault{25, "Device fault"};
inline constexpr ErrorKind kOutOfPaper{27, "Out of paper"};
inline constexpr ErrorKind kBadFileNameOrNumber{52, "Bad file name or number"};
inline constexpr ErrorKind kFileNotFound{53, "File not found"};
inline constexpr ErrorKind kBadFileMode{54, "Bad file mode"};
inline constexpr ErrorKind kFileAlreadyOpen{55, "File already open"};
inline constexpr ErrorKind kDeviceIoError{57, "Device I/O error"};
inline constexpr ErrorKind kDiskFull{61, "Disk full"};
// Not a channel's: the keyboard input ended, so no key can ever answer.
inline constexpr ErrorKind kInputPastEndOfFile{62, "Input past end of file"};
inline constexpr ErrorKind kBadFileName{64, "Bad file name"};
inline constexpr ErrorKind kTooManyFiles{67, "Too many files"};
inline constexpr ErrorKind kDeviceUnavailable{68, "Device unavailable"};
inline constexpr ErrorKind kPermissionDenied{70, "Permission denied"};
inline constexpr ErrorKind kDiskNotReady{71, "Disk not ready"};
inline constexpr ErrorKind kDiskMediaError{72, "Disk-media error"};
inline constexpr ErrorKind kPathFileAccessError{75, "Path/File access error"};
inline constexpr ErrorKind kPathNotFound{76, "Path not found"};

inline constexpr ErrorKind kAll[] = {
    kDeviceTimeout,       kDeviceFault,         kOutOfPaper,
    kBadFileNameOrNumber, kFileNotFound,        kBadFileMode,
    kFileAlreadyOpen,     kDeviceIoError,       kDiskFull,
    kInputPastEndOfFile,  kBadFileName,         kTooManyFiles,
    kDeviceUnavailable,   kPermissionDenied,    kDiskNotReady,
    kDiskMediaError,      kPathFileAccessError, kPathNotFound,
};
}  // namespace errors

// The message that names a number; "Unprintable error" for a number without
// one.
constexpr std::string_view ErrorMessage(ErrorNumber number) {
  for (const ErrorKind& kind : errors::kAll) {
    if (kind.number == number) return kind.message;
  }
  return "Unprintable error";
}

}  // namespace lexiphon
