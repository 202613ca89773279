#include "console/channels/host.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <map>
#include <optional>

#include "console/cp437.h"
#include "console/program_end.h"

namespace lexiphon {
namespace {

// O_NOCTTY keeps an opened terminal from becoming the process's controlling one. O_NONBLOCK makes
// a device that is not ready answer EAGAIN, which SendByteToDevice relies on to keep its deadline.
constexpr int kNoWait = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::ReadWrite:
      return O_RDWR | kNoWait;
    case OpenMode::WriteOnly:
      return O_WRONLY | kNoWait;
    case OpenMode::CreateNew:
      // O_EXCL fails with EEXIST if the name is there at all, even as a dangling symbolic link, so
      // success means a new file.
      return O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY;
    case OpenMode::PrinterPort:
      return O_WRONLY | kNoWait;
    case OpenMode::Directory:
      // An O_PATH handle needs no read permission on the directory. It serves as a base for the
      // *at calls but cannot be read or synced.
      return O_PATH | O_DIRECTORY | O_CLOEXEC;
  }
  // A mode without a case above is opened for reading.
  return O_RDONLY | kNoWait;
}

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISCHR(mode)) return FileKind::CharacterDevice;
  if (S_ISBLK(mode)) return FileKind::BlockDevice;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  if (S_ISLNK(mode)) return FileKind::SymbolicLink;
  return FileKind::Other;
}

HostResult<FileStatus> StatusOf(const struct stat& info) {
  FileStatus status;
  status.kind = KindOf(info.st_mode);
  status.size = static_cast<std::int64_t>(info.st_size);
  status.owner = info.st_uid;
  // Drops the file type and keeps the permissions with the set-id and sticky bits: 0100644 becomes
  // 0644.
  status.permissions = info.st_mode & 07777;
  // st_rdev is the device that a node stands for, not the one holding the node, so it has meaning
  // only for device files.
  status.deviceMajor = major(info.st_rdev);
  status.deviceMinor = minor(info.st_rdev);
  return {status, 0};
}

// O_NOFOLLOW concerns only the last part of a name; links in the directories before it are still
// followed.
int LinkFlag(LinkRule links) { return links == LinkRule::NoFollow ? O_NOFOLLOW : 0; }

// The device of the terminal behind a descriptor. /dev/tty and /dev/console
// stand for another terminal: the kernel names the one behind them.
std::optional<std::uint64_t> TerminalDevice(int file) {
  if (::isatty(file) != 1) return std::nullopt;
  unsigned int device = 0;
  if (::ioctl(file, TIOCGDEV, &device) == 0) return device;
  struct stat info {};
  if (::fstat(file, &info) == -1) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_rdev);
}

// Repeats a call that a signal interrupted; the call answers -1 with errno
// on failure.
template <class Call>
auto Repeating(Call call) {
  for (;;) {
    auto answer = call();
    if (answer != -1 || errno != EINTR) return answer;
  }
}

// A call that may wait for a reader for ever (a FIFO or terminal that takes
// nothing, a busy printer) gives up when a signal has asked the program to
// end: the driver then closes the channels and the program ends.
void StopIfEnding() {
  if (int signal = PendingTermination(); signal != 0) throw TerminationRequested{signal};
}

template <class Call>
auto RepeatingUntilEnd(Call call) {
  for (;;) {
    // Also before the call: a request that came between two calls would
    // find nothing to interrupt.
    StopIfEnding();
    auto answer = call();
    // After an interruption the loop passes StopIfEnding again: a termination request throws, any
    // other signal just repeats the call.
    if (answer != -1 || errno != EINTR) return answer;
  }
}

// Has to be given the call's answer directly, before another call can change errno.
SystemError ErrorOf(int answer) { return answer == -1 ? errno : 0; }

template <class T>
HostResult<T> ResultOf(long answer) {
  // The argument is evaluated before errno is read, so the system call can stand inside the call
  // of ResultOf.
  if (answer < 0) return {T{}, errno};
  return {static_cast<T>(answer), 0};
}

class SystemHost final : public Host {
 public:
  SystemHost() : codeset_(LocaleCodeset()) {
    // With both signals ignored, a write to a pipe without a reader answers EPIPE and one past the
    // file size limit EFBIG, where the default would end the process. This holds for the whole
    // process, not just for this object.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
  }

  HostResult<std::string> CurrentDirectory() override {
    std::vector<char> buffer(4096);
    for (;;) {
      if (::getcwd(buffer.data(), buffer.size()) != nullptr) return {buffer.data(), 0};
      // ERANGE means only that the path did not fit, so the buffer doubles, from 4096 to 8192 and
      // on.
      if (errno != ERANGE) return {{}, errno};
      buffer.resize(buffer.size() * 2);
    }
  }

  HostResult<std::vector<std::string>> ListDirectory(const std::string& path) override {
    DIR* directory = ::opendir(path.c_str());
    if (directory == nullptr) return {{}, errno};
    HostResult<std::vector<std::string>> result;
    for (;;) {
      // readdir returns null both at the end and on an error; only an errno set to 0 beforehand
      // tells them apart.
      errno = 0;
      const dirent* entry = ::readdir(directory);
      if (entry == nullptr) break;
      std::string name = entry->d_name;
      if (name != "." && name != "..") result.value.push_back(std::move(name));
    }
    // Saved before closedir, which may change errno.
    result.error = errno;
    ::closedir(directory);
    // A list cut short by an error is dropped, so a caller gets all the names or none.
    if (result.error != 0) result.value.clear();
    return result;
  }

  HostResult<int> OpenDirectory(const std::string& path) override {
    return ResultOf<int>(
        Repeating([&] { return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
  }

  HostResult<int> OpenAt(int directory, const std::string& name, OpenMode mode,
                         LinkRule links) override {
    const int flags = OpenFlags(mode) | LinkFlag(links);
    // The mode counts only when the file is created, and the umask still takes bits away: 0666
    // under 022 gives 0644.
    return ResultOf<int>(Repeating([&] { return ::openat(directory, name.c_str(), flags, 0666); }));
  }

  HostResult<FileStatus> StatusOfPath(const std::string& path) override {
    struct stat info {};
    if (::stat(path.c_str(), &info) == -1) return {{}, errno};
    return StatusOf(info);
  }

  HostResult<FileStatus> StatusAt(int directory, const std::string& name, LinkRule links) override {
    struct stat info {};
    const int flags = links == LinkRule::NoFollow ? AT_SYMLINK_NOFOLLOW : 0;
    if (::fstatat(directory, name.c_str(), &info, flags) == -1) return {{}, errno};
    return StatusOf(info);
  }

  // Asks about the open file itself, so the answer holds even if its path has since come to name
  // another file.
  HostResult<FileStatus> Status(int file) override {
    struct stat info {};
    if (::fstat(file, &info) == -1) return {{}, errno};
    return StatusOf(info);
  }

  HostResult<std::string> ReadLinkAt(int directory, const std::string& name) override {
    std::vector<char> buffer(256);
    for (;;) {
      const ssize_t length = ::readlinkat(directory, name.c_str(), buffer.data(), buffer.size());
      if (length == -1) return {{}, errno};
      // readlinkat cuts a long target without an error, so a full buffer may hold only part of it.
      // A target of exactly 256 bytes is read again with 512.
      if (static_cast<std::size_t>(length) < buffer.size()) {
        return {std::string(buffer.data(), static_cast<std::size_t>(length)), 0};
      }
      buffer.resize(buffer.size() * 2);
    }
  }

  HostResult<std::int64_t> FileSystemType(int file) override {
    struct statfs info {};
    if (Repeating([&] { return ::fstatfs(file, &info); }) == -1) return {0, errno};
    return {static_cast<std::int64_t>(info.f_type), 0};
  }

  // The effective user, not the one who started the program, if the two differ.
  std::uint32_t UserId() override { return ::geteuid(); }

  HostResult<std::uint64_t> FreeEntries(int file) override {
    struct statvfs info {};
    if (Repeating([&] { return ::fstatvfs(file, &info); }) == -1) return {0, errno};
    // ENOSPC can mean that inodes ran out while blocks are still free; this count lets a caller
    // tell CreationError which it was.
    return {static_cast<std::uint64_t>(info.f_favail), 0};
  }

  SystemError Lock(int file) override {
    // Does not wait: a lock held elsewhere answers EWOULDBLOCK, which OpeningError turns into a
    // denied permission. The lock goes when the last descriptor of this opening is closed.
    return ErrorOf(Repeating([&] { return ::flock(file, LOCK_EX | LOCK_NB); }));
  }

  HostResult<std::size_t> ReadAt(int file, char* bytes, std::size_t count,
                                 std::int64_t offset) override {
    return ResultOf<std::size_t>(Repeating([&] { return ::pread(file, bytes, count, offset); }));
  }

  HostResult<std::size_t> WriteAt(int file, const char* bytes, std::size_t count,
                                  std::int64_t offset) override {
    // OpenFlags sets no O_APPEND, with which Linux would ignore the offset and write at the end.
    // The count returned may be less than asked for.
    return ResultOf<std::size_t>(Repeating([&] { return ::pwrite(file, bytes, count, offset); }));
  }

  HostResult<std::size_t> Write(int file, const char* bytes, std::size_t count) override {
    return ResultOf<std::size_t>(RepeatingUntilEnd([&] { return ::write(file, bytes, count); }));
  }

  SystemError Truncate(int file, std::int64_t length) override {
    return ErrorOf(Repeating([&] { return ::ftruncate(file, length); }));
  }

  SystemError Sync(int file) override {
    // Covers the data and the size needed to read it back, not the directory entry of a new file;
    // that takes SyncDirectory.
    return ErrorOf(Repeating([&] { return ::fdatasync(file); }));
  }

  SystemError SyncDirectory(int directory, int file) override {
    // A handle that only names the directory cannot be synced: it is opened
    // again for reading.
    int readable =
        Repeating([&] { return ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (readable == -1) {
      // A directory may allow new files and yet not be readable. Then the whole file system that
      // holds `file` is synced, which needs no handle on the directory.
      if (errno != EACCES && errno != EPERM) return errno;
      return ErrorOf(Repeating([&] { return ::syncfs(file); }));
    }
    SystemError error = ErrorOf(Repeating([&] { return ::fsync(readable); }));
    ::close(readable);
    return error;
  }

  SystemError Close(int file) override {
    // The kernel soon gives the same number to another file, and a leftover entry would make
    // RestoreTerminal put these settings on it.
    terminals_.erase(file);
    // On Linux the descriptor is released even when close is interrupted;
    // repeating it could close a descriptor opened meanwhile.
    if (::close(file) == -1 && errno != EINTR) return errno;
    return 0;
  }

  SystemError MakeRaw(int file) override {
    termios saved{};
    if (::tcgetattr(file, &saved) == -1) return errno;
    // Raw mode also turns off output processing, so bytes reach the terminal unchanged, with no
    // carriage return added to a newline.
    termios raw = saved;
    ::cfmakeraw(&raw);
    if (Repeating([&] { return ::tcsetattr(file, TCSANOW, &raw); }) == -1) return errno;
    // Stored only once the change has succeeded. Call MakeRaw once per opened descriptor: a second
    // call would record the raw settings as the ones to restore.
    terminals_[file] = saved;
    return 0;
  }

  SystemError RestoreTerminal(int file) override {
    auto saved = terminals_.find(file);
    // A descriptor that was never made raw has nothing to restore, and that counts as success.
    if (saved == terminals_.end()) return 0;
    return ErrorOf(Repeating([&] { return ::tcsetattr(file, TCSANOW, &saved->second); }));
  }

  bool IsProgramTerminal(int file) override {
    const std::optional<std::uint64_t> device = TerminalDevice(file);
    if (!device) return false;
    for (int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      // A standard descriptor that is no terminal yields an empty optional, which never equals the
      // device found above.
      if (TerminalDevice(own) == device) return true;
    }
    return false;
  }

  bool IsProgramOutput(int file) override {
    struct stat info {};
    if (::fstat(file, &info) == -1) return false;
    for (int own : {STDOUT_FILENO, STDERR_FILENO}) {
      struct stat output {};
      // Inode numbers are unique only within one device, so both have to match. This also finds a
      // standard output redirected into the same file.
      if (::fstat(own, &output) == 0 && output.st_dev == info.st_dev &&
          output.st_ino == info.st_ino) {
        return true;
      }
    }
    return false;
  }

  HostResult<int> PrinterStatus(int file) override {
    int status = 0;
    if (::ioctl(file, LPGETSTATUS, &status) == -1) return {0, errno};
    return {status, 0};
  }

  SystemError AbortOnPrinterError(int file) override {
    // Makes the port's driver give up a write on a printer error where it would otherwise keep
    // trying. The argument is passed by value, not through a pointer.
    return ErrorOf(::ioctl(file, LPABORT, static_cast<long>(1)));
  }

  HostResult<bool> WaitUntilWritable(int file, int milliseconds) override {
    pollfd wait{file, POLLOUT, 0};
    int answer = ::poll(&wait, 1, milliseconds);
    // Interrupted: the caller tries the device again and reads its clock.
    if (answer == -1 && errno == EINTR) StopIfEnding();
    // An interruption without a termination request is reported as writable, so the caller just
    // tries again; other failures keep their errno.
    if (answer == -1) return {errno == EINTR, errno == EINTR ? 0 : errno};
    // A timeout gives false. True can also mean an error or a hang-up on the descriptor, which the
    // next write then reports.
    return {answer > 0, 0};
  }

  void Sleep(int milliseconds) override {
    // 1500 ms becomes 1 s and 500,000,000 ns. nanosleep puts the unslept rest back into `pause`,
    // so a signal does not lengthen the sleep.
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
    while (::nanosleep(&pause, &pause) == -1 && errno == EINTR) StopIfEnding();
  }

  std::int64_t MonotonicMilliseconds() override {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // 2 s and 345,678,901 ns give 2345. Setting the system's clock does not move this one, so only
    // differences between two readings mean anything.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
  }

  std::string NameCodeset() override { return codeset_; }

 private:
  std::map<int, termios> terminals_;
  const std::string codeset_;
};

}  // namespace

std::unique_ptr<Host> MakeSystemHost() { return std::make_unique<SystemHost>(); }

}  // namespace lexiphon
