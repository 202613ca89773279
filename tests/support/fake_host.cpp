/*
 * Plays the operating system's file, terminal and printer calls in memory. Paths lead through a
 * tree of FakeNodes; opening one puts an entry in the descriptor table, and later calls go from
 * the descriptor to the node. A host call that can report an error first passes through Begin,
 * which numbers and records it and may answer with a fault that the test planned; otherwise the
 * call checks its arguments and returns errno values. Tests build the tree with the Add functions
 * and afterwards read the nodes' bytes, the recorded calls and the clock.
 */
#include "support/fake_host.h"

#include <algorithm>
#include <cerrno>

namespace lexiphon::testing {
namespace {

// Cuts a path into names, dropping empty parts and "." and letting ".." remove the name before it:
// "/a/./b/../c" gives a, c. At the root ".." does nothing. This works on the text alone, before
// links are followed, so ".." after a link's name cancels that name.
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  // The added slash ends the last name, which would otherwise never be stored.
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

bool ChangesFiles(OpenMode mode) {
  return mode == OpenMode::ReadWrite || mode == OpenMode::WriteOnly || mode == OpenMode::CreateNew;
}

bool Reads(OpenMode mode) { return mode == OpenMode::ReadWrite; }

// Joins the names from `from` up to but not including `to`: of a, b, c, the range 0 to 2 gives
// "/a/b". An empty range gives "/", and the doubled slash this can cause in a longer path
// disappears in Split.
std::string Joined(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string path;
  for (std::size_t i = from; i < to; ++i) path += "/" + parts[i];
  return path.empty() ? "/" : path;
}

// Forty links may be followed in one lookup; the next one gives ELOOP. This also ends a lookup
// through links that point at each other.
constexpr int kLinkLimit = 40;

}  // namespace

const char* CallName(HostCall call) {
  // The names are indexed by the enumerator's value, so their order must match HostCall's, and a
  // new call needs its name at the same position.
  static constexpr const char* kNames[] = {"CurrentDirectory",
                                           "ListDirectory",
                                           "OpenDirectory",
                                           "OpenAt",
                                           "StatusOfPath",
                                           "StatusAt",
                                           "Status",
                                           "ReadLinkAt",
                                           "FileSystemType",
                                           "FreeEntries",
                                           "Lock",
                                           "ReadAt",
                                           "WriteAt",
                                           "Write",
                                           "Truncate",
                                           "Sync",
                                           "SyncDirectory",
                                           "Close",
                                           "MakeRaw",
                                           "RestoreTerminal",
                                           "PrinterStatus",
                                           "AbortOnPrinterError",
                                           "WaitUntilWritable"};
  return kNames[static_cast<std::size_t>(call)];
}

// The root is made by hand because NewNode needs a parent to hang a node in. The two devices come
// after it, and adding them creates /dev on the way. 1 and 3 are the numbers of Linux's null
// device.
FakeHost::FakeHost() : root_(std::make_shared<FakeNode>()) {
  root_->kind = FileKind::Directory;
  root_->owner = 0;
  root_->permissions = 0755;
  AddDevice("/dev/null", 1, 3);
  AddPrinterPort("/dev/lp0");
}

// The file system ------------------------------------------------------

// A new node in a directory: on the directory's file system, owned by the
// user.
FakeNode& FakeHost::NewNode(const std::string& path, FileKind kind) {
  // The path must name something below the root, since the last name is taken off without a check.
  // Missing parents are made first: for "/a/b/f", AddDirectory makes /a and then /a/b.
  std::vector<std::string> parts = Split(Absolute(path));
  std::string name = parts.back();
  parts.pop_back();
  FakeNode& parent = AddDirectory(Joined(parts, 0, parts.size()));
  auto node = std::make_shared<FakeNode>();
  node->kind = kind;
  node->owner = user_;
  node->permissions = kind == FileKind::Directory ? 0755 : 0644;
  node->fileSystem = parent.fileSystem;
  // A node already under this name is replaced. Descriptors opened on the old node share its
  // ownership and go on using it.
  parent.entries[name] = node;
  return *node;
}

// Walks down from the root and makes what is missing, so naming an existing directory just returns
// it. Links are not followed here, unlike in Resolve.
FakeNode& FakeHost::AddDirectory(const std::string& path) {
  std::shared_ptr<FakeNode> node = root_;
  std::vector<std::string> parts = Split(Absolute(path));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto next = node->entries.find(parts[i]);
    // NewNode calls back into AddDirectory for the parent, but the parent exists by this point, so
    // the recursion ends there. The entry must then be looked up again, as `next` still stands for
    // the end.
    if (next == node->entries.end()) {
      NewNode(Joined(parts, 0, i + 1), FileKind::Directory);
      next = node->entries.find(parts[i]);
    }
    node = next->second;
  }
  return *node;
}

FakeNode& FakeHost::AddNode(const std::string& path, FileKind kind) { return NewNode(path, kind); }

FakeNode& FakeHost::AddDevice(const std::string& path, std::uint32_t major, std::uint32_t minor) {
  FakeNode& node = AddNode(path, FileKind::CharacterDevice);
  node.deviceMajor = major;
  node.deviceMinor = minor;
  return node;
}

// The target is kept as written and may be relative or name nothing. It must not be empty, because
// Resolve looks at its first character.
FakeNode& FakeHost::AddLink(const std::string& path, std::string target) {
  FakeNode& node = AddNode(path, FileKind::SymbolicLink);
  node.target = std::move(target);
  node.permissions = 0777;
  return node;
}

// The file starts as if already on disk, with both copies equal, so a Sync that fails before a
// first success brings back these bytes.
FakeNode& FakeHost::AddFile(const std::string& path, std::string bytes) {
  FakeNode& node = AddNode(path, FileKind::Regular);
  node.bytes = bytes;
  node.synced = std::move(bytes);
  return node;
}

// Having a status at all is what makes a node a printer port: calls on printers answer ENOTTY
// where portStatus is empty.
FakeNode& FakeHost::AddPrinterPort(const std::string& path, int status) {
  FakeNode& node = AddDevice(path, 6, 0);
  node.portStatus = status;
  return node;
}

// Removes a link itself and not what it points at. The root has no parent and stays. Descriptors
// still open on the node keep it alive, as after unlink.
void FakeHost::Remove(const std::string& path) {
  Lookup found = Resolve(path, LinkRule::NoFollow);
  if (found.parent) found.parent->entries.erase(found.name);
}

FakeNode* FakeHost::Find(const std::string& path) { return Resolve(path).node.get(); }

// A missing file and an empty one both give an empty string; Find tells them apart.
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

// Finds the node of a path along with the directory and name it would have. If only the last name
// is missing, node is null with ENOENT but parent and name are set, which is what Create needs. If
// an earlier part is missing or is no directory, parent is cleared as well, so nothing can be
// created there.
FakeHost::Lookup FakeHost::Resolve(const std::string& path, LinkRule links, int depth) {
  Lookup found;
  found.node = root_;
  const std::vector<std::string> parts = Split(Absolute(path));
  for (std::size_t i = 0; i < parts.size(); ++i) {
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
    found.name = parts[i];
    auto entry = found.node->entries.find(parts[i]);
    found.node = entry == found.node->entries.end() ? nullptr : entry->second;
    const bool last = i + 1 == parts.size();
    // A link in the middle of a path is followed under either rule; `links` decides only about the
    // last name.
    if (found.node && found.node->kind == FileKind::SymbolicLink &&
        (!last || links == LinkRule::Follow)) {
      if (depth == kLinkLimit) return Lookup{nullptr, nullptr, "", ELOOP};
      const std::string& target = found.node->target;
      // A relative target starts from the link's own directory. For "/a/l/f" with l pointing at
      // "b", i is 1, so "/a", "/b" and the remaining "/f" make "/a/b/f", and the lookup starts
      // over from the root.
      std::string next = target.front() == '/' ? target : Joined(parts, 0, i) + "/" + target;
      return Resolve(next + Joined(parts, i + 1, parts.size()), links, depth + 1);
    }
  }
  if (!found.node && found.error == 0) found.error = ENOENT;
  return found;
}

// Counts regular files that the tree still reaches. What a device has received takes no space, nor
// does a removed file that is still open.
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

// A positive `times` counts down to 0, a negative one fails until the faults are cleared, and 0
// fails nothing. A second order for the same call replaces the first.
void FakeHost::FailNext(HostCall call, SystemError error, int times) {
  failNext_[call] = {error, times};
}

// The index counts all recorded calls from 0, as for FailCall, and not just the writes.
void FakeHost::StoreShort(std::size_t index, std::size_t stored) { shortAt_[index] = stored; }

// The record of calls stays, so indexes given to FailCall and StoreShort afterwards still count
// from the host's first call.
void FakeHost::ClearFaults() {
  failAt_.clear();
  shortAt_.clear();
  failNext_.clear();
  later_.clear();
}

// Attempts that a planned fault stopped are included, since Begin records a call before it looks
// for faults.
std::vector<std::size_t> FakeHost::WriteAtSizes() const {
  std::vector<std::size_t> sizes;
  for (const CallRecord& record : calls_) {
    if (record.call == HostCall::WriteAt) sizes.push_back(record.size);
  }
  return sizes;
}

// Returns 0 when the call may go ahead. A fault set for this index comes first, then the entries
// of later_, then the repeated ones. A call stopped by an earlier kind does not use up the count
// of a later kind.
SystemError FakeHost::Begin(HostCall call, std::size_t size) {
  const std::size_t index = calls_.size();
  calls_.push_back({call, size});
  if (auto fault = failAt_.find(index); fault != failAt_.end()) return fault->second;
  for (auto later = later_.begin(); later != later_.end(); ++later) {
    if (later->call != call) continue;
    // With skipped at 2, two matching calls pass while it falls to 0, and the third fails. The
    // entry is then erased, which is why its error is copied first and the loop left at once.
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
  // Begin has already recorded the running call, so its index is one less than the count. This
  // must be asked within that call, before another Begin.
  auto stored = shortAt_.find(calls_.size() - 1);
  if (stored == shortAt_.end()) return std::nullopt;
  return stored->second;
}

// The pointer leads into the table and is good only until the descriptor is closed.
FakeHost::OpenFile* FakeHost::Descriptor(int file) {
  auto found = open_.find(file);
  return found == open_.end() ? nullptr : &found->second;
}

// Numbers only count up, so a descriptor used after its closing gives EBADF and cannot reach a
// file opened later.
int FakeHost::Keep(OpenFile file) {
  const int number = nextFile_++;
  open_[number] = std::move(file);
  return number;
}

// Directories and opening ----------------------------------------------

HostResult<std::string> FakeHost::CurrentDirectory() {
  if (SystemError error = Begin(HostCall::CurrentDirectory)) return {{}, error};
  // A current directory that has since been removed gives ENOENT, as getcwd does.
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

HostResult<int> FakeHost::OpenAt(int directory, const std::string& name, OpenMode mode,
                                 LinkRule links) {
  if (SystemError error = Begin(HostCall::OpenAt)) return {-1, error};
  OpenFile* parent = Descriptor(directory);
  if (parent == nullptr) return {-1, EBADF};
  if (parent->node->kind != FileKind::Directory) return {-1, ENOTDIR};
  // The lookup goes by the path under which the directory was opened, not by its node. If another
  // directory has taken that path since, its entries are the ones found.
  return Open(parent->path + "/" + name, mode, links);
}

HostResult<int> FakeHost::Open(const std::string& path, OpenMode mode, LinkRule links) {
  // An exclusive creation does not follow a last link, so even a link that points at nothing
  // counts as existing and gives EEXIST.
  Lookup found = Resolve(path, mode == OpenMode::CreateNew ? LinkRule::NoFollow : links);
  if (found.node && mode == OpenMode::CreateNew) return {-1, EEXIST};
  // A link can be left here only when the caller asked not to follow it. The two errors are those
  // of Linux's open with O_NOFOLLOW, with and without O_DIRECTORY.
  if (found.node && found.node->kind == FileKind::SymbolicLink) {
    return {-1, mode == OpenMode::Directory ? ENOTDIR : ELOOP};
  }
  if (found.node) return OpenExisting(found.node, path, mode);
  if (mode != OpenMode::CreateNew || !found.parent) return {-1, found.error};
  return Create(found, path, mode);
}

HostResult<int> FakeHost::OpenExisting(const std::shared_ptr<FakeNode>& node,
                                       const std::string& path, OpenMode mode) {
  OpenFile file{node, Absolute(path)};
  file.reads = Reads(mode);
  if (mode == OpenMode::Directory) {
    if (node->kind != FileKind::Directory) return {-1, ENOTDIR};
    file.pathOnly = true;
    return {Keep(std::move(file)), 0};
  }
  switch (node->kind) {
    case FileKind::Directory:
      return {-1, EISDIR};
    case FileKind::Socket:
      return {-1, ENXIO};
    case FileKind::Fifo:
      // As with a non-blocking open for writing, a fifo without a reader gives ENXIO. An opening
      // for reading and writing is its own reader and passes.
      if (!Reads(mode) && !HasReader(node)) return {-1, ENXIO};
      break;
    case FileKind::CharacterDevice:
    case FileKind::BlockDevice:
      if (node->noDriver) return {-1, ENXIO};
      break;
    default:
      // Only this branch heeds the read-only state: a device can still be opened for writing on
      // such a file system.
      if (readOnly_ && ChangesFiles(mode)) return {-1, EROFS};
      break;
  }
  if (!node->writable || (Reads(mode) && !node->readable)) return {-1, EACCES};
  // Counts successful openings only, and not those in Directory mode, which returned above.
  ++node->openings;
  return {Keep(std::move(file)), 0};
}

// The reader may be outside the program, as the node's flag says, or be a descriptor of this host
// that was opened for reading on the same fifo.
bool FakeHost::HasReader(const std::shared_ptr<FakeNode>& fifo) const {
  if (fifo->hasReader) return true;
  return std::any_of(open_.begin(), open_.end(), [&](const auto& open) {
    return open.second.node == fifo && open.second.reads;
  });
}

HostResult<int> FakeHost::Create(const Lookup& found, const std::string& path, OpenMode mode) {
  if (found.parent->kind != FileKind::Directory) return {-1, ENOTDIR};
  if (readOnly_) return {-1, EROFS};
  if (!found.parent->writable) return {-1, EACCES};
  // An entry is used up only after the other checks pass, so a refused creation leaves the count
  // alone.
  if (freeEntries_ == 0) return {-1, ENOSPC};
  --freeEntries_;
  auto node = std::make_shared<FakeNode>();
  node->owner = user_;
  node->permissions = 0644;
  node->fileSystem = found.parent->fileSystem;
  found.parent->entries[found.name] = node;
  return OpenExisting(node, path, mode);
}

FileStatus FakeHost::StatusOf(const FakeNode& node) const {
  FileStatus status;
  status.kind = node.kind;
  // A device's node keeps the bytes sent to it for the test to read, but its size is reported as
  // 0.
  status.size = node.kind == FileKind::Regular ? static_cast<std::int64_t>(node.bytes.size()) : 0;
  status.owner = node.owner;
  status.permissions = node.permissions;
  status.deviceMajor = node.deviceMajor;
  status.deviceMinor = node.deviceMinor;
  return status;
}

HostResult<FileStatus> FakeHost::StatusOfPath(const std::string& path) {
  if (SystemError error = Begin(HostCall::StatusOfPath)) return {{}, error};
  Lookup found = Resolve(path);
  if (!found.node) return {{}, found.error};
  return {StatusOf(*found.node), 0};
}

HostResult<FileStatus> FakeHost::StatusAt(int directory, const std::string& name, LinkRule links) {
  if (SystemError error = Begin(HostCall::StatusAt)) return {{}, error};
  OpenFile* parent = Descriptor(directory);
  if (parent == nullptr) return {{}, EBADF};
  Lookup found = Resolve(parent->path + "/" + name, links);
  if (!found.node) return {{}, found.error};
  return {StatusOf(*found.node), 0};
}

HostResult<std::string> FakeHost::ReadLinkAt(int directory, const std::string& name) {
  if (SystemError error = Begin(HostCall::ReadLinkAt)) return {{}, error};
  OpenFile* parent = Descriptor(directory);
  if (parent == nullptr) return {{}, EBADF};
  // The link itself is wanted, so it must not be followed; other kinds of node give EINVAL, as
  // readlinkat does.
  Lookup found = Resolve(parent->path + "/" + name, LinkRule::NoFollow);
  if (!found.node) return {{}, found.error};
  if (found.node->kind != FileKind::SymbolicLink) return {{}, EINVAL};
  return {found.node->target, 0};
}

HostResult<FileStatus> FakeHost::Status(int file) {
  if (SystemError error = Begin(HostCall::Status)) return {{}, error};
  OpenFile* open = Descriptor(file);
  if (open == nullptr) return {{}, EBADF};
  return {StatusOf(*open->node), 0};
}

HostResult<std::int64_t> FakeHost::FileSystemType(int file) {
  if (SystemError error = Begin(HostCall::FileSystemType)) return {0, error};
  OpenFile* open = Descriptor(file);
  if (open == nullptr) return {0, EBADF};
  return {open->node->fileSystem, 0};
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
    // Locking again through the same descriptor succeeds. If descriptors 5 and 6 are open on one
    // file and 5 holds the lock, 6 gets EWOULDBLOCK until 5 is closed.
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
  // At or past the end, no bytes and no error mean the end of the file. Near it the read is short:
  // 4 bytes asked at offset 8 of a 10-byte file give 2.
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
    // Only bytes past the present end need room. Writing 6 bytes at offset 8 of a 10-byte file
    // grows it by 4; with room for 1, 6 - (4 - 1) = 3 bytes are stored and the file ends at 11.
    const std::size_t growth =
        offset + count > node.bytes.size() ? offset + count - node.bytes.size() : 0;
    const std::size_t used = UsedBytes();
    // A test may set the capacity below what is already used, so the unsigned subtraction is
    // guarded.
    const std::size_t room = *capacity_ > used ? *capacity_ - used : 0;
    if (growth > room) stored = count - (growth - room);
  }
  if (std::optional<std::size_t> shortened = ShortStore()) stored = std::min(stored, *shortened);
  // A write cut down to nothing is an error, whether the disk is full or the test set a short
  // store of 0. A write of no bytes succeeds.
  if (stored == 0 && count > 0) return {0, ENOSPC};
  if (node.bytes.size() < offset + stored) node.bytes.resize(offset + stored, '\0');
  // Only `bytes` changes; `synced` keeps the older content until Sync, so a failed Sync can take
  // this write back.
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
    // There is no file position: a plain Write to a regular file goes to its end.
    return Store(*open->node, bytes, count, open->node->bytes.size());
  }
  return SendToDevice(*open, bytes, count);
}

HostResult<std::size_t> FakeHost::SendToDevice(OpenFile& file, const char* bytes,
                                               std::size_t count) {
  FakeNode& node = *file.node;
  if (node.kind == FileKind::Fifo && !HasReader(file.node)) return {0, EPIPE};
  if (node.portStatus) {
    const int status = *node.portStatus;
    // Paper out is reported before the other states, whatever the remaining bits say. A port that
    // is not ready gives EAGAIN, or EIO once AbortOnPrinterError was called.
    if ((status & kPortPaperOut) != 0) return {0, ENOSPC};
    const bool ready = (status & kPortSelected) != 0 && (status & kPortNoError) != 0;
    if (!ready) return {0, node.abortOnError ? EIO : EAGAIN};
  }
  // The limit is compared before the write and does not split it: with stallAfter 100 and 90 bytes
  // held, a write of 50 is taken whole and the next gets EAGAIN.
  if (node.stalled || (node.stallAfter && node.bytes.size() >= *node.stallAfter)) {
    return {0, EAGAIN};
  }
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
  // The synced copy is only ever cut here. Zeros added by lengthening the file are not on disk
  // until Sync.
  open->node->synced.resize(std::min(open->node->synced.size(), static_cast<std::size_t>(length)));
  return 0;
}

SystemError FakeHost::Sync(int file) {
  // Looked up before Begin, unlike in most calls, because a planned fault must still reach the
  // node to undo its unsynced bytes.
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

// Only checks its arguments: the tree keeps no separate synced state for directory entries.
SystemError FakeHost::SyncDirectory(int directory, int file) {
  if (SystemError error = Begin(HostCall::SyncDirectory)) return error;
  OpenFile* open = Descriptor(directory);
  if (open == nullptr || Descriptor(file) == nullptr) return EBADF;
  if (open->node->kind != FileKind::Directory) return ENOTDIR;
  return 0;
}

SystemError FakeHost::Close(int file) {
  // A planned error is reported, but the descriptor is closed all the same, as on Linux; the
  // caller must not close it again.
  SystemError error = Begin(HostCall::Close);
  OpenFile* open = Descriptor(file);
  if (open == nullptr) return error != 0 ? error : EBADF;
  // The lock goes with the descriptor. Lock looks up its holders with open_.at, which would throw
  // if a closed one stayed in the list.
  std::erase(locks_, file);
  open_.erase(file);
  return error;
}

// Devices ----------------------------------------------------------------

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

// This question and IsProgramOutput skip Begin, so they neither fail nor shift the indexes of
// planned faults. An unknown descriptor gives false.
bool FakeHost::IsProgramTerminal(int file) {
  OpenFile* open = Descriptor(file);
  return open != nullptr && open->node->programTerminal;
}

bool FakeHost::IsProgramOutput(int file) {
  OpenFile* open = Descriptor(file);
  return open != nullptr && open->node->programOutput;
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
  // The setting belongs to the port's node, so it also holds for other descriptors on it and
  // outlasts this one.
  open->node->abortOnError = true;
  return 0;
}

HostResult<bool> FakeHost::WaitUntilWritable(int file, int milliseconds) {
  if (SystemError error = Begin(HostCall::WaitUntilWritable)) return {false, error};
  OpenFile* open = Descriptor(file);
  if (open == nullptr) return {false, EBADF};
  const FakeNode& node = *open->node;
  // The same stall test as in SendToDevice; the two must agree, or a caller could be told to write
  // and then get EAGAIN from a stalled device.
  if (!node.stalled && !(node.stallAfter && node.bytes.size() >= *node.stallAfter)) {
    return {true, 0};
  }
  // No real time passes: the whole wait is added to the clock, so tests of time limits run at
  // once. A wait that runs out is false without an error.
  clock += milliseconds;
  return {false, 0};
}

}  // namespace lexiphon::testing
