// A host for tests: an in-memory file system whose every call can be made to
// fail with a chosen errno, or to store fewer bytes than asked.
//
// A default FakeHost holds the top directory "/" as the working directory,
// /dev/null, and a ready parallel printer port at /dev/lp0, all on one disk
// file system and owned by the user running the program (uid 1000), with
// file names in UTF-8. Paths are Linux paths and case-sensitive, as on
// Linux. The model keeps to what Linux does where the program depends on
// it: close releases the descriptor whatever it answers; a failed sync may
// lose every byte of the file that was not yet on the disk; a full file
// system stores what still fits and refuses the rest; symbolic links are
// followed on the way and, unless told not to, at the end; a FIFO opened for
// reading and writing is a reader of itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/channels/host.h"

namespace lexiphon::testing {

enum class HostCall : std::uint8_t {
  CurrentDirectory,
  ListDirectory,
  OpenDirectory,
  OpenAt,
  StatusOfPath,
  StatusAt,
  Status,
  ReadLinkAt,
  FileSystemType,
  FreeEntries,
  Lock,
  ReadAt,
  WriteAt,
  Write,
  Truncate,
  Sync,
  SyncDirectory,
  Close,
  MakeRaw,
  RestoreTerminal,
  PrinterStatus,
  AbortOnPrinterError,
  WaitUntilWritable,
};

const char* CallName(HostCall call);

// The status byte of a parallel port (linux/lp.h).
inline constexpr int kPortNotBusy = 0x80;
inline constexpr int kPortPaperOut = 0x20;
inline constexpr int kPortSelected = 0x10;
inline constexpr int kPortNoError = 0x08;
inline constexpr int kPortReady = kPortNotBusy | kPortSelected | kPortNoError;

// File system types (fstatfs f_type).
inline constexpr std::int64_t kDiskFileSystem = 0xEF53;  // ext4
inline constexpr std::int64_t kProcFileSystem = 0x9fa0;
inline constexpr std::int64_t kSysFileSystem = 0x62656572;
inline constexpr std::int64_t kTerminalFileSystem = 0x1cd1;  // devpts

inline constexpr std::uint32_t kUser = 1000;

struct FakeNode {
  FileKind kind = FileKind::Regular;
  std::uint32_t owner = kUser;
  // 0644 for files, 0755 for directories unless set.
  std::uint32_t permissions = 0;
  std::uint32_t deviceMajor = 0;
  std::uint32_t deviceMinor = 0;
  std::int64_t fileSystem = kDiskFileSystem;
  // Where a symbolic link points.
  std::string target;
  // A file's contents, or every byte that a device or FIFO was sent.
  std::string bytes;
  // What of a file is on the disk; a failed sync falls back to it.
  std::string synced;
  std::map<std::string, std::shared_ptr<FakeNode>> entries;
  // Permissions for the user running the program.
  bool readable = true;
  bool writable = true;
  // flock held by another program.
  bool lockedElsewhere = false;
  // A device node without a driver behind it: opening it answers ENXIO.
  bool noDriver = false;
  bool terminal = false;
  // The terminal that the program itself runs on.
  bool programTerminal = false;
  // The file that the program's standard output or error output writes into.
  bool programOutput = false;
  bool raw = false;
  // The status of a parallel port; none for other devices.
  std::optional<int> portStatus;
  bool abortOnError = false;
  // The device takes no byte (EAGAIN, and a wait that times out), or none
  // once it holds this many.
  bool stalled = false;
  std::optional<std::size_t> stallAfter;
  // How often the node was opened, other than as a directory.
  int openings = 0;
  // A FIFO's reader.
  bool hasReader = true;
};

class FakeHost final : public Host {
 public:
  FakeHost();

  // The file system. Missing parent directories are made.
  FakeNode& AddDirectory(const std::string& path);
  FakeNode& AddFile(const std::string& path, std::string bytes = "");
  FakeNode& AddNode(const std::string& path, FileKind kind);
  FakeNode& AddPrinterPort(const std::string& path, int status = kPortReady);
  FakeNode& AddDevice(const std::string& path, std::uint32_t major, std::uint32_t minor);
  FakeNode& AddLink(const std::string& path, std::string target);
  void Remove(const std::string& path);
  FakeNode* Find(const std::string& path);
  // The bytes of a file or device; empty when there is no such node.
  std::string Bytes(const std::string& path);
  bool Exists(const std::string& path) { return Find(path) != nullptr; }
  std::vector<std::string> Entries(const std::string& directory);
  void SetCurrentDirectory(std::string path) { currentDirectory_ = std::move(path); }
  // The bytes that all files together may hold.
  void SetCapacity(std::size_t bytes) { capacity_ = bytes; }
  void SetFreeEntries(std::uint64_t entries) { freeEntries_ = entries; }
  // Files (not devices) can be read but not changed.
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  void SetUser(std::uint32_t user) { user_ = user; }
  void SetCodeset(std::string codeset) { codeset_ = std::move(codeset); }

  // Faults. Calls are counted from 0 in the order they are made.
  void FailCall(std::size_t index, SystemError error);
  // The next `times` calls of a kind fail; a negative count fails every one.
  void FailNext(HostCall call, SystemError error, int times = 1);
  // The call of a kind that comes after `skipped` others of that kind fails.
  void FailLater(HostCall call, int skipped, SystemError error) {
    later_.push_back({call, skipped, error});
  }
  // The write call with this index stores only `stored` bytes.
  void StoreShort(std::size_t index, std::size_t stored);
  void ClearFaults();

  struct CallRecord {
    HostCall call;
    std::size_t size;  // bytes asked of a write, 0 for other calls
  };
  const std::vector<CallRecord>& Calls() const { return calls_; }
  // The sizes of the positioned writes, in order.
  std::vector<std::size_t> WriteAtSizes() const;
  int OpenDescriptors() const { return static_cast<int>(open_.size()); }
  std::int64_t clock = 0;

  HostResult<std::string> CurrentDirectory() override;
  HostResult<std::vector<std::string>> ListDirectory(const std::string& path) override;
  HostResult<int> OpenDirectory(const std::string& path) override;
  HostResult<int> OpenAt(int directory, const std::string& name, OpenMode mode,
                         LinkRule links) override;
  HostResult<FileStatus> StatusOfPath(const std::string& path) override;
  HostResult<FileStatus> StatusAt(int directory, const std::string& name, LinkRule links) override;
  HostResult<FileStatus> Status(int file) override;
  HostResult<std::string> ReadLinkAt(int directory, const std::string& name) override;
  HostResult<std::int64_t> FileSystemType(int file) override;
  std::uint32_t UserId() override { return user_; }
  HostResult<std::uint64_t> FreeEntries(int file) override;
  SystemError Lock(int file) override;
  HostResult<std::size_t> ReadAt(int file, char* bytes, std::size_t count,
                                 std::int64_t offset) override;
  HostResult<std::size_t> WriteAt(int file, const char* bytes, std::size_t count,
                                  std::int64_t offset) override;
  HostResult<std::size_t> Write(int file, const char* bytes, std::size_t count) override;
  SystemError Truncate(int file, std::int64_t length) override;
  SystemError Sync(int file) override;
  SystemError SyncDirectory(int directory, int file) override;
  SystemError Close(int file) override;
  SystemError MakeRaw(int file) override;
  SystemError RestoreTerminal(int file) override;
  bool IsProgramTerminal(int file) override;
  bool IsProgramOutput(int file) override;
  HostResult<int> PrinterStatus(int file) override;
  SystemError AbortOnPrinterError(int file) override;
  HostResult<bool> WaitUntilWritable(int file, int milliseconds) override;
  void Sleep(int milliseconds) override { clock += milliseconds; }
  std::int64_t MonotonicMilliseconds() override { return clock; }
  std::string NameCodeset() override { return codeset_; }

 private:
  struct OpenFile {
    std::shared_ptr<FakeNode> node;
    std::string path;
    bool pathOnly = false;
    bool reads = false;
  };
  struct Lookup {
    std::shared_ptr<FakeNode> node;
    std::shared_ptr<FakeNode> parent;
    std::string name;
    SystemError error = 0;
  };

  SystemError Begin(HostCall call, std::size_t size = 0);
  std::optional<std::size_t> ShortStore();
  std::string Absolute(const std::string& path) const;
  Lookup Resolve(const std::string& path, LinkRule links = LinkRule::Follow, int depth = 0);
  OpenFile* Descriptor(int file);
  FakeNode& NewNode(const std::string& path, FileKind kind);
  FileStatus StatusOf(const FakeNode& node) const;
  bool HasReader(const std::shared_ptr<FakeNode>& fifo) const;
  HostResult<int> Open(const std::string& path, OpenMode mode, LinkRule links);
  HostResult<int> OpenExisting(const std::shared_ptr<FakeNode>& node, const std::string& path,
                               OpenMode mode);
  HostResult<int> Create(const Lookup& found, const std::string& path, OpenMode mode);
  int Keep(OpenFile file);
  HostResult<std::size_t> Store(FakeNode& node, const char* bytes, std::size_t count,
                                std::size_t offset);
  HostResult<std::size_t> SendToDevice(OpenFile& file, const char* bytes, std::size_t count);
  std::size_t UsedBytes() const;

  std::shared_ptr<FakeNode> root_;
  std::string currentDirectory_ = "/";
  std::optional<std::size_t> capacity_;
  std::uint64_t freeEntries_ = 1000;
  bool readOnly_ = false;
  std::uint32_t user_ = kUser;
  std::string codeset_ = "UTF-8";
  std::map<int, OpenFile> open_;
  std::vector<int> locks_;
  int nextFile_ = 3;

  std::vector<CallRecord> calls_;
  std::map<std::size_t, SystemError> failAt_;
  std::map<std::size_t, std::size_t> shortAt_;
  struct Repeated {
    SystemError error;
    int times;
  };
  std::map<HostCall, Repeated> failNext_;
  struct Later {
    HostCall call;
    int skipped;
    SystemError error;
  };
  std::vector<Later> later_;
};

}  // namespace lexiphon::testing
