// Every system call on files and devices goes through a Host, so that tests
// can fail any call with any errno, or store fewer bytes than asked.
//
// The calls answer as the system does: a value, or the errno with which the
// call failed. EINTR never reaches the caller: the real host repeats the call
// (except close, which is never repeated and counts as done). A write, a
// wait for a device and a pause give up instead when a signal has asked the
// program to end, throwing TerminationRequested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lexiphon {

// An errno; 0 when the call succeeded.
using SystemError = int;

template <class T>
struct HostResult {
  T value{};
  SystemError error = 0;
  bool Ok() const { return error == 0; }
};

enum class FileKind : std::uint8_t {
  Regular,
  Directory,
  CharacterDevice,
  BlockDevice,
  Fifo,
  Socket,
  SymbolicLink,  // only where a call does not follow links
  Other,
};

struct FileStatus {
  FileKind kind = FileKind::Other;
  std::int64_t size = 0;
  // The user who owns the file, and its permission bits (set-id and sticky
  // bits included).
  std::uint32_t owner = 0;
  std::uint32_t permissions = 0;
  // For a device: which driver serves it, and which of that driver's devices
  // it is.
  std::uint32_t deviceMajor = 0;
  std::uint32_t deviceMinor = 0;
};

// Whether a final symbolic link is followed.
enum class LinkRule : std::uint8_t { Follow, NoFollow };

// How a file or device is opened. Every mode closes on exec, never makes a
// terminal the controlling one, and (except CreateNew) does not block, so
// that a FIFO without a reader or a device without carrier cannot hang the
// opening.
enum class OpenMode : std::uint8_t {
  ReadWrite,    // a list file on disk
  WriteOnly,    // a file when reading is refused; a FIFO's writing end; a device; a printout file
  CreateNew,    // a new, empty file (write only, must not exist, mode 0666)
  PrinterPort,  // the printer device: write only
  Directory,    // a handle on a directory for OpenAt (O_PATH | O_DIRECTORY)
};

class Host {
 public:
  virtual ~Host() = default;

  // getcwd
  virtual HostResult<std::string> CurrentDirectory() = 0;
  // The names in a directory, without "." and "..".
  virtual HostResult<std::vector<std::string>> ListDirectory(const std::string& path) = 0;
  // A handle on a directory for OpenAt (O_PATH | O_DIRECTORY).
  virtual HostResult<int> OpenDirectory(const std::string& path) = 0;
  // openat on a directory handle; with LinkRule::NoFollow a final symbolic
  // link is not opened (ELOOP, or ENOTDIR for a directory).
  virtual HostResult<int> OpenAt(int directory, const std::string& name, OpenMode mode,
                                 LinkRule links) = 0;
  // stat, following links
  virtual HostResult<FileStatus> StatusOfPath(const std::string& path) = 0;
  // fstatat on a directory handle; lstat's answer with LinkRule::NoFollow
  virtual HostResult<FileStatus> StatusAt(int directory, const std::string& name,
                                          LinkRule links) = 0;
  // fstat
  virtual HostResult<FileStatus> Status(int file) = 0;
  // readlinkat on a directory handle: where the symbolic link points.
  virtual HostResult<std::string> ReadLinkAt(int directory, const std::string& name) = 0;
  // The type of the file system that holds the file (fstatfs f_type), which
  // tells a disk from the kernel's own file systems such as /proc.
  virtual HostResult<std::int64_t> FileSystemType(int file) = 0;
  // The user whose permissions the program's file calls use (geteuid).
  virtual std::uint32_t UserId() = 0;
  // The entries still free for unprivileged users on the file system that
  // holds the file (fstatvfs f_favail).
  virtual HostResult<std::uint64_t> FreeEntries(int file) = 0;
  // An exclusive flock that does not wait; EWOULDBLOCK when another holds it.
  virtual SystemError Lock(int file) = 0;
  // pread: the bytes read, 0 at the end of the file
  virtual HostResult<std::size_t> ReadAt(int file, char* bytes, std::size_t count,
                                         std::int64_t offset) = 0;
  // pwrite: the bytes stored, possibly fewer than asked
  virtual HostResult<std::size_t> WriteAt(int file, const char* bytes, std::size_t count,
                                          std::int64_t offset) = 0;
  // write: the bytes taken, possibly fewer than asked
  virtual HostResult<std::size_t> Write(int file, const char* bytes, std::size_t count) = 0;
  // ftruncate
  virtual SystemError Truncate(int file, std::int64_t length) = 0;
  // fdatasync
  virtual SystemError Sync(int file) = 0;
  // Puts the entries of a directory on the disk, so that a file created in
  // it keeps its name after a power cut: fsync of the directory that the
  // handle names, or, where the directory may not be read, syncfs of the
  // file system that holds `file`.
  virtual SystemError SyncDirectory(int directory, int file) = 0;
  // close: the descriptor is gone afterwards, whatever the answer
  virtual SystemError Close(int file) = 0;
  // Sets a terminal to pass every byte unchanged (cfmakeraw), keeping its
  // settings for RestoreTerminal. ENOTTY when the file is no terminal.
  virtual SystemError MakeRaw(int file) = 0;
  virtual SystemError RestoreTerminal(int file) = 0;
  // Whether the file is the terminal that the program itself runs on (the
  // terminal of its standard input, output or error).
  virtual bool IsProgramTerminal(int file) = 0;
  // Whether the file is the very file (device and inode) that the program's
  // standard output or error output writes into: `lexiphon >> LIST.LST`.
  virtual bool IsProgramOutput(int file) = 0;
  // LPGETSTATUS: the status byte of a parallel printer port; ENOTTY or
  // EINVAL when the device is no such port.
  virtual HostResult<int> PrinterStatus(int file) = 0;
  // LPABORT: the printer driver reports an error instead of waiting for the
  // printer for ever.
  virtual SystemError AbortOnPrinterError(int file) = 0;
  // poll for POLLOUT: true when the device may take a byte, false when the
  // time ran out.
  virtual HostResult<bool> WaitUntilWritable(int file, int milliseconds) = 0;
  virtual void Sleep(int milliseconds) = 0;
  // A clock that never runs backwards.
  virtual std::int64_t MonotonicMilliseconds() = 0;
  // The codeset in which the system's file names are written: the locale's
  // ("UTF-8", "ANSI_X3.4-1968" ...).
  virtual std::string NameCodeset() = 0;
};

// The host that makes the real system calls. Making it ignores SIGPIPE and
// SIGXFSZ for the process, so that a vanished reader or a file size limit is
// answered with an errno instead of ending the program.
std::unique_ptr<Host> MakeSystemHost();

}  // namespace lexiphon
