#include "support/fake_host.h"

#include <algorithm>
#include <cerrno>

namespace lexiphon::testing {
namespace {

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path + "/") {
    if (c != '/') {
      part += c;
      continue;
    }
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  }
  return parts;
}

bool IsListFileMode(OpenMode mode) {
  return mode == OpenMode::ReadWrite || mode == OpenMode::WriteOnly || mode == OpenMode::CreateNew;
}

bool Reads(OpenMode mode) { return mode == OpenMode::ReadWrite; }

}  // namespace

const char* CallName(HostCall call) {
  static constexpr const char* kNames[] = {"CurrentDirectory",
                                           "ListDirectory",
                                           "OpenDirectory",
                                           "OpenAt",
                                           "OpenPath",
                                           "StatusOfPath",
                                           "Status",
                                           "FreeEntries",
                                           "Lock",
                                           "ReadAt",
                                           "WriteAt",
                                           "Write",
                                           "Truncate",
                                           "Sync",
                                           "Close",
                                           "SetBlocking",
                                           "MakeRaw",
                                           "RestoreTerminal",
                                           "PrinterStatus",
                                           "AbortOnPrinterError",
                                           "WaitUntilWritable"};
  return kNames[static_cast<std::size_t>(call)];
}

FakeHost::FakeHost() : root_(std::make_shared<FakeNode>()) {
  root_->kind = FileKind::Directory;
  AddNode("/dev/null", FileKind::CharacterDevice);
  AddPrinterPort("/dev/lp0");
}

// The file system ------------------------------------------------------

FakeNode& FakeHost::AddDirectory(const std::string& path) {
  std::shared_ptr<FakeNode> node = root_;
  for (const std::string& part : Split(Absolute(path))) {
    std::shared_ptr<FakeNode>& next = node->entries[part];
    if (!next) {
      next = std::make_shared<FakeNode>();
      next->kind = FileKind::Directory;
    }
    node = next;
  }
  return *node;
}

FakeNode& FakeHost::AddNode(const std::string& path, FileKind kind) {
  std::vector<std::string> parts = Split(Absolute(path));
  std::string name = parts.back();
  parts.pop_back();
  std::string parent = "/";
  for (const std::string& part : parts) parent += part + "/";
  auto node = std::make_shared<FakeNode>();
  node->kind = kind;
  AddDirectory(parent).entries[name] = node;
  return *node;
}

FakeNode& FakeHost::AddFile(const std::string& path, std::string bytes) {
  FakeNode& node = AddNode(path, FileKind::Regular);
  node.bytes = bytes;
  node.synced = std::move(bytes);
  return node;
}

FakeNode& FakeHost::AddPrinterPort(const std::string& path, int status) {
  FakeNode& node = AddNode(path, FileKind::CharacterDevice);
  node.portStatus = status;
  return node;
}

void FakeHost::Remove(const std::string& path) {
  Lookup found = Resolve(path);
  if (found.parent) found.parent->entries.erase(found.name);
}

FakeNode* FakeHost::Find(const std::string& path) { return Resolve(path).node.get(); }

std::string FakeHost::Bytes(const std::string& path) {
  FakeNode* node = Find(path);
  return node == nullptr ? std::string() : node->bytes;
}

std::vector<std::string> FakeHost::Entries(const std::string& directory) {
  std::vector<std::string> names;
  if (FakeNode* node = Find(directory)) {
    for (const auto& [name, entry] : node->entries) names.push_back(name);
  }
  return names;
}

std::string FakeHost::Absolute(const std::string& path) const {
  if (!path.empty() && path.front() == '/') return path;
  return currentDirectory_ + "/" + path;
}

FakeHost::Lookup FakeHost::Resolve(const std::string& path) {
  Lookup found;
  found.node = root_;
  for (const std::string& part : Split(Absolute(path))) {
    if (!found.node) {
      found.error = ENOENT;
      found.parent.reset();
      return found;
    }
    if (found.node->kind != FileKind::Directory) {
      found.error = ENOTDIR;
      found.node.reset();
      found.parent.reset();
      return found;
    }
    found.parent = found.node;
    found.name = part;
    auto entry = found.node->entries.find(part);
    found.node = entry == found.node->entries.end() ? nullptr : entry->second;
  }
  if (!found.node && found.error == 0) found.error = ENOENT;
  return found;
}

std::size_t FakeHost::UsedBytes() const {
  std::size_t used = 0;
  std::vector<const FakeNode*> pending{root_.get()};
  while (!pending.empty()) {
    const FakeNode* node = pending.back();
    pending.pop_back();
    if (node->kind == FileKind::Regular) used += node->bytes.size();
    for (const auto& [name, entry] : node->entries) pending.push_back(entry.get());
  }
  return used;
}

// Faults ---------------------------------------------------------------

void FakeHost::FailCall(std::size_t index, SystemError error) { failAt_[index] = error; }

void FakeHost::FailNext(HostCall call, SystemError error, int times) {
  failNext_[call] = {error, times};
}

void FakeHost::StoreShort(std::size_t index, std::size_t stored) { shortAt_[index] = stored; }

void FakeHost::ClearFaults() {
  failAt_.clear();
  shortAt_.clear();
  failNext_.clear();
  later_.clear();
}

std::vector<std::size_t> FakeHost::WriteAtSizes() const {
  std::vector<std::size_t> sizes;
  for (const CallRecord& record : calls_) {
    if (record.call == HostCall::WriteAt) sizes.push_back(record.size);
  }
  return sizes;
}

SystemError FakeHost::Begin(HostCall call, std::size_t size) {
  const std::size_t index = calls_.size();
  calls_.push_back({call, size});
  if (auto fault = failAt_.find(index); fault != failAt_.end()) return fault->second;
  for (auto later = later_.begin(); later != later_.end(); ++later) {
    if (later->call != call) continue;
    if (later->skipped-- > 0) continue;
    SystemError error = later->error;
    later_.erase(later);
    return error;
  }
  auto repeated = failNext_.find(call);
  if (repeated == failNext_.end() || repeated->second.times == 0) return 0;
  if (repeated->second.times > 0) --repeated->second.times;
  return repeated->second.error;
}

std::optional<std::size_t> FakeHost::ShortStore() {
  auto stored = shortAt_.find(calls_.size() - 1);
  if (stored == shortAt_.end()) return std::nullopt;
  return stored->second;
}

FakeHost::OpenFile* FakeHost::Descriptor(int file) {
  auto found = open_.find(file);
  return found == open_.end() ? nullptr : &found->second;
}

int FakeHost::Keep(OpenFile file) {
  const int number = nextFile_++;
  open_[number] = std::move(file);
  return number;
}

// Directories and opening ----------------------------------------------

HostResult<std::string> FakeHost::CurrentDirectory() {
  if (SystemError error = Begin(HostCall::CurrentDirectory)) return {{}, error};
  Lookup found = Resolve(currentDirectory_);
  if (!found.node) return {{}, ENOENT};
  return {currentDirectory_, 0};
}

HostResult<std::vector<std::string>> FakeHost::ListDirectory(const std::string& path) {
  if (SystemError error = Begin(HostCall::ListDirectory)) return {{}, error};
  Lookup found = Resolve(path);
  if (!found.node) return {{}, found.error};
  if (found.node->kind != FileKind::Directory) return {{}, ENOTDIR};
  if (!found.node->readable) return {{}, EACCES};
  return {Entries(path), 0};
}

HostResult<int> FakeHost::OpenDirectory(const std::string& path) {
  if (SystemError error = Begin(HostCall::OpenDirectory)) return {-1, error};
  Lookup found = Resolve(path);
  if (!found.node) return {-1, found.error};
  if (found.node->kind != FileKind::Directory) return {-1, ENOTDIR};
  return {Keep({found.node, Absolute(path), true}), 0};
}

HostResult<int> FakeHost::OpenAt(int directory, const std::string& name, OpenMode mode) {
  if (SystemError error = Begin(HostCall::OpenAt)) return {-1, error};
  OpenFile* parent = Descriptor(directory);
  if (parent == nullptr) return {-1, EBADF};
  if (parent->node->kind != FileKind::Directory) return {-1, ENOTDIR};
  return Open(parent->path + "/" + name, mode);
}

HostResult<int> FakeHost::OpenPath(const std::string& path, OpenMode mode) {
  if (SystemError error = Begin(HostCall::OpenPath)) return {-1, error};
  return Open(path, mode);
}

HostResult<int> FakeHost::Open(const std::string& path, OpenMode mode) {
  Lookup found = Resolve(path);
  if (found.node && mode == OpenMode::CreateNew) return {-1, EEXIST};
  if (found.node) return OpenExisting(found.node, path, mode);
  const bool creates = mode == OpenMode::CreateNew || mode == OpenMode::PrinterRedirection;
  if (!creates || !found.parent) return {-1, found.error};
  return Create(found, path, mode);
}

HostResult<int> FakeHost::OpenExisting(const std::shared_ptr<FakeNode>& node,
                                       const std::string& path, OpenMode mode) {
  OpenFile file{node, Absolute(path)};
  file.append = mode == OpenMode::PrinterRedirection;
  switch (node->kind) {
    case FileKind::Directory:
      return {-1, EISDIR};
    case FileKind::Socket:
      return {-1, ENXIO};
    case FileKind::Fifo:
      if (mode != OpenMode::ReadWrite && !node->hasReader) return {-1, ENXIO};
      break;
    case FileKind::CharacterDevice:
    case FileKind::BlockDevice:
      if (node->noDriver) return {-1, ENXIO};
      break;
    default:
      if (readOnly_ && IsListFileMode(mode)) return {-1, EROFS};
      if (readOnly_ && mode == OpenMode::PrinterRedirection) return {-1, EROFS};
      break;
  }
  if (!node->writable || (Reads(mode) && !node->readable)) return {-1, EACCES};
  return {Keep(std::move(file)), 0};
}

HostResult<int> FakeHost::Create(const Lookup& found, const std::string& path, OpenMode mode) {
  if (found.parent->kind != FileKind::Directory) return {-1, ENOTDIR};
  if (readOnly_) return {-1, EROFS};
  if (!found.parent->writable) return {-1, EACCES};
  if (freeEntries_ == 0) return {-1, ENOSPC};
  --freeEntries_;
  auto node = std::make_shared<FakeNode>();
  found.parent->entries[found.name] = node;
  return OpenExisting(node, path, mode);
}

HostResult<FileStatus> FakeHost::StatusOfPath(const std::string& path) {
  if (SystemError error = Begin(HostCall::StatusOfPath)) return {{}, error};
  Lookup found = Resolve(path);
  if (!found.node) return {{}, found.error};
  return {FileStatus{found.node->kind, static_cast<std::int64_t>(found.node->bytes.size())}, 0};
}

HostResult<FileStatus> FakeHost::Status(int file) {
  if (SystemError error = Begin(HostCall::Status)) return {{}, error};
  OpenFile* open = Descriptor(file);
  if (open == nullptr) return {{}, EBADF};
  const FakeNode& node = *open->node;
  std::int64_t size =
      node.kind == FileKind::Regular ? static_cast<std::int64_t>(node.bytes.size()) : 0;
  return {FileStatus{node.kind, size}, 0};
}

HostResult<std::uint64_t> FakeHost::FreeEntries(int file) {
  if (SystemError error = Begin(HostCall::FreeEntries)) return {0, error};
  if (Descriptor(file) == nullptr) return {0, EBADF};
  return {freeEntries_, 0};
}

SystemError FakeHost::Lock(int file) {
  if (SystemError error = Begin(HostCall::Lock)) return error;
  OpenFile* open = Descriptor(file);
  if (open == nullptr) return EBADF;
  if (open->node->lockedElsewhere) return EWOULDBLOCK;
  // A lock on another descriptor counts as another program's: two ListFiles
  // over one FakeHost are two programs.
  for (int holder : locks_) {
    if (holder == file) return 0;
    if (open_.at(holder).node == open->node) return EWOULDBLOCK;
  }
  locks_.push_back(file);
  return 0;
}

// Reading and writing ----------------------------------------------------

HostResult<std::size_t> FakeHost::ReadAt(int file, char* bytes, std::size_t count,
                                         std::int64_t offset) {
  if (SystemError error = Begin(HostCall::ReadAt)) return {0, error};
  OpenFile* open = Descriptor(file);
  if (open == nullptr || open->pathOnly) return {0, EBADF};
  if (open->node->kind != FileKind::Regular) return {0, ESPIPE};
  const std::string& data = open->node->bytes;
  const auto from = static_cast<std::size_t>(offset);
  if (from >= data.size()) return {0, 0};
  const std::size_t got = std::min(count, data.size() - from);
  std::copy_n(data.data() + from, got, bytes);
  return {got, 0};
}

HostResult<std::size_t> FakeHost::Store(FakeNode& node, const char* bytes, std::size_t count,
                                        std::size_t offset) {
  if (readOnly_) return {0, EROFS};
  std::size_t stored = count;
  if (capacity_) {
    const std::size_t growth =
        offset + count > node.bytes.size() ? offset + count - node.bytes.size() : 0;
    const std::size_t used = UsedBytes();
    const std::size_t room = *capacity_ > used ? *capacity_ - used : 0;
    if (growth > room) stored = count - (growth - room);
  }
  if (std::optional<std::size_t> shortened = ShortStore()) stored = std::min(stored, *shortened);
  if (stored == 0 && count > 0) return {0, ENOSPC};
  if (node.bytes.size() < offset + stored) node.bytes.resize(offset + stored, '\0');
  node.bytes.replace(offset, stored, bytes, stored);
  return {stored, 0};
}

HostResult<std::size_t> FakeHost::WriteAt(int file, const char* bytes, std::size_t count,
                                          std::int64_t offset) {
  if (SystemError error = Begin(HostCall::WriteAt, count)) return {0, error};
  OpenFile* open = Descriptor(file);
  if (open == nullptr || open->pathOnly) return {0, EBADF};
  if (open->node->kind != FileKind::Regular) return {0, ESPIPE};
  return Store(*open->node, bytes, count, static_cast<std::size_t>(offset));
}

HostResult<std::size_t> FakeHost::Write(int file, const char* bytes, std::size_t count) {
  if (SystemError error = Begin(HostCall::Write, count)) return {0, error};
  OpenFile* open = Descriptor(file);
  if (open == nullptr || open->pathOnly) return {0, EBADF};
  if (open->node->kind == FileKind::Regular) {
    return Store(*open->node, bytes, count, open->node->bytes.size());
  }
  return SendToDevice(*open, bytes, count);
}

HostResult<std::size_t> FakeHost::SendToDevice(OpenFile& file, const char* bytes,
                                               std::size_t count) {
  FakeNode& node = *file.node;
  if (node.kind == FileKind::Fifo && !node.hasReader) return {0, EPIPE};
  if (node.portStatus) {
    const int status = *node.portStatus;
    if ((status & kPortPaperOut) != 0) return {0, ENOSPC};
    const bool ready = (status & kPortSelected) != 0 && (status & kPortNoError) != 0;
    if (!ready) return {0, node.abortOnError ? EIO : EAGAIN};
  }
  if (node.stalled) return {0, EAGAIN};
  std::size_t taken = count;
  if (std::optional<std::size_t> shortened = ShortStore()) taken = std::min(taken, *shortened);
  node.bytes.append(bytes, taken);
  return {taken, 0};
}

SystemError FakeHost::Truncate(int file, std::int64_t length) {
  if (SystemError error = Begin(HostCall::Truncate)) return error;
  OpenFile* open = Descriptor(file);
  if (open == nullptr || open->pathOnly) return EBADF;
  if (open->node->kind != FileKind::Regular) return EINVAL;
  if (readOnly_) return EROFS;
  // Kept simple: a cut reaches the disk at once.
  open->node->bytes.resize(static_cast<std::size_t>(length), '\0');
  open->node->synced.resize(std::min(open->node->synced.size(), static_cast<std::size_t>(length)));
  return 0;
}

SystemError FakeHost::Sync(int file) {
  OpenFile* open = Descriptor(file);
  if (SystemError error = Begin(HostCall::Sync)) {
    // The bytes that could not be written back are gone from the file.
    if (open != nullptr && open->node->kind == FileKind::Regular)
      open->node->bytes = open->node->synced;
    return error;
  }
  if (open == nullptr || open->pathOnly) return EBADF;
  if (open->node->kind != FileKind::Regular) return EINVAL;
  open->node->synced = open->node->bytes;
  return 0;
}

SystemError FakeHost::Close(int file) {
  SystemError error = Begin(HostCall::Close);
  OpenFile* open = Descriptor(file);
  if (open == nullptr) return error != 0 ? error : EBADF;
  std::erase(locks_, file);
  open_.erase(file);
  return error;
}

// Devices ----------------------------------------------------------------

SystemError FakeHost::SetBlocking(int file) {
  if (SystemError error = Begin(HostCall::SetBlocking)) return error;
  OpenFile* open = Descriptor(file);
  if (open == nullptr) return EBADF;
  open->nonBlocking = false;
  return 0;
}

SystemError FakeHost::MakeRaw(int file) {
  if (SystemError error = Begin(HostCall::MakeRaw)) return error;
  OpenFile* open = Descriptor(file);
  if (open == nullptr) return EBADF;
  if (!open->node->terminal) return ENOTTY;
  open->node->raw = true;
  return 0;
}

SystemError FakeHost::RestoreTerminal(int file) {
  if (SystemError error = Begin(HostCall::RestoreTerminal)) return error;
  OpenFile* open = Descriptor(file);
  if (open == nullptr) return EBADF;
  open->node->raw = false;
  return 0;
}

HostResult<int> FakeHost::PrinterStatus(int file) {
  if (SystemError error = Begin(HostCall::PrinterStatus)) return {0, error};
  OpenFile* open = Descriptor(file);
  if (open == nullptr) return {0, EBADF};
  if (!open->node->portStatus) return {0, ENOTTY};
  return {*open->node->portStatus, 0};
}

SystemError FakeHost::AbortOnPrinterError(int file) {
  if (SystemError error = Begin(HostCall::AbortOnPrinterError)) return error;
  OpenFile* open = Descriptor(file);
  if (open == nullptr) return EBADF;
  if (!open->node->portStatus) return ENOTTY;
  open->node->abortOnError = true;
  return 0;
}

HostResult<bool> FakeHost::WaitUntilWritable(int file, int milliseconds) {
  if (SystemError error = Begin(HostCall::WaitUntilWritable)) return {false, error};
  OpenFile* open = Descriptor(file);
  if (open == nullptr) return {false, EBADF};
  if (!open->node->stalled) return {true, 0};
  clock += milliseconds;
  return {false, 0};
}

}  // namespace lexiphon::testing
