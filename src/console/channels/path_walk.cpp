/*
 * Resolves paths by hand: a directory path becomes an open handle, and a name in a directory
 * becomes the status and place of the file it leads to. Directory opens one component after
 * another, relative to the handle just reached. A link makes the walk recurse on the link's
 * target, through FollowToDirectory on the way and FollowToEntry for the last name. The whole
 * recursion runs on one Walk, whose budget of links bounds its depth. LookAtEntry needs the handle
 * and the status that OpenDirectoryOnPath delivers, so that one comes first.
 */
#include "console/channels/path_walk.h"

#include <cerrno>
#include <vector>

#include "console/channels/fail.h"
#include "console/channels/path_parts.h"

namespace lexiphon {
namespace {

constexpr std::uint32_t kSticky = 01000;
constexpr std::uint32_t kWritableByOthers = 0002;
constexpr std::uint32_t kRoot = 0;
constexpr int kLinkLimit = 40;

// One walk: the links it may still follow, and the rules it applies.
class Walk {
 public:
  Walk(Host& host, const OpeningNumbers& numbers)
      : host_(host), numbers_(numbers), user_(host.UserId()) {}

  // The directory that `path` names: from the root, or from `start` when
  // the path is relative.
  Descriptor Directory(const std::string& path, int start);
  WalkTarget Look(int directory, const FileStatus& directoryStatus, const std::string& name);

 private:
  Descriptor Step(int directory, const std::string& name);
  Descriptor FollowToDirectory(int directory, const FileStatus& link, const std::string& name);
  WalkTarget FollowToEntry(int directory, const FileStatus& link, const std::string& name);
  void CheckLink(const FileStatus& directory, const FileStatus& link);
  void CheckTarget(const FileStatus& link, const FileStatus& target);
  FileStatus StatusOf(int file);
  FileStatus LinkStatus(int directory, const std::string& name);

  Host& host_;
  const OpeningNumbers& numbers_;
  const std::uint32_t user_;
  // Shared by the nested calls of a walk and never refilled, so a loop of links runs out of it.
  int linksLeft_ = kLinkLimit;
};

bool BelongsToUserOrOwner(const FileStatus& entry, const FileStatus& directory,
                          std::uint32_t user) {
  return entry.owner == user || entry.owner == directory.owner;
}

Descriptor Walk::Directory(const std::string& path, int start) {
  const bool fromTop = !path.empty() && path.front() == '/';
  // Opening "." gives the walk a handle of its own, and `start` stays with the caller. An absolute
  // target begins again at the root, wherever its link lay.
  HostResult<int> first = fromTop
                              ? host_.OpenDirectory("/")
                              : host_.OpenAt(start, ".", OpenMode::Directory, LinkRule::NoFollow);
  if (!first.Ok()) Fail(numbers_.failed(first.error));
  Descriptor here(host_, first.value);
  for (const std::string& name : PathParts(path)) {
    // Step finishes before the assignment, so the old handle is still open while the next one is
    // opened relative to it.
    if (name != ".") here = Step(here.get(), name);
  }
  return here;
}

// One component of a directory's path, a link followed where the rules let
// it be.
Descriptor Walk::Step(int directory, const std::string& name) {
  // The parent is taken from the handle, not from the text: if /a/l links to /b/c, then /a/l/.. is
  // /b.
  if (name == "..") {
    HostResult<int> up = host_.OpenAt(directory, name, OpenMode::Directory, LinkRule::NoFollow);
    if (!up.Ok()) Fail(numbers_.failed(up.error));
    return Descriptor(host_, up.value);
  }
  for (;;) {
    const FileStatus entry = LinkStatus(directory, name);
    if (entry.kind == FileKind::SymbolicLink) return FollowToDirectory(directory, entry, name);
    HostResult<int> next = host_.OpenAt(directory, name, OpenMode::Directory, LinkRule::NoFollow);
    if (next.Ok()) return Descriptor(host_, next.value);
    // Swapped for a link since it was looked at: that link obeys the rules
    // too, and counts among the links followed.
    const bool swapped =
        next.error == ENOTDIR &&
        host_.StatusAt(directory, name, LinkRule::NoFollow).value.kind == FileKind::SymbolicLink;
    if (!swapped) Fail(numbers_.failed(next.error));
    // Charged here as well as in CheckLink, so that an entry that keeps changing its kind cannot
    // hold the loop for ever.
    if (--linksLeft_ < 0) Fail(numbers_.failed(ELOOP));
  }
}

Descriptor Walk::FollowToDirectory(int directory, const FileStatus& link, const std::string& name) {
  CheckLink(StatusOf(directory), link);
  HostResult<std::string> target = host_.ReadLinkAt(directory, name);
  if (!target.Ok()) Fail(numbers_.failed(target.error));
  // A relative target counts from the directory that holds the link, not from where the walk
  // began.
  Descriptor reached = Directory(target.value, directory);
  CheckTarget(link, StatusOf(reached.get()));
  return reached;
}

WalkTarget Walk::Look(int directory, const FileStatus& directoryStatus, const std::string& name) {
  WalkTarget entry(host_);
  HostResult<FileStatus> found = host_.StatusAt(directory, name, LinkRule::NoFollow);
  // Only a missing entry is an answer, which lets the caller create the file; in LinkStatus the
  // same error fails the walk.
  if (!found.Ok() && found.error == ENOENT) return entry;
  if (!found.Ok()) Fail(numbers_.failed(found.error));
  if (found.value.kind == FileKind::SymbolicLink) {
    CheckLink(directoryStatus, found.value);
    return FollowToEntry(directory, found.value, name);
  }
  const FileKind kind = found.value.kind;
  // In a /tmp owned by root, user 1000 is refused a regular file of user 1001 but not one of
  // root's. Devices pass this test.
  if (IsSharedDirectory(directoryStatus) && (kind == FileKind::Regular || kind == FileKind::Fifo) &&
      !BelongsToUserOrOwner(found.value, directoryStatus, user_)) {
    Fail(numbers_.refused);
  }
  entry.exists = true;
  entry.status = found.value;
  entry.name = name;
  return entry;
}

// The entry that a link names: the directory part of its target walked, the
// last part looked at there.
WalkTarget Walk::FollowToEntry(int directory, const FileStatus& link, const std::string& name) {
  HostResult<std::string> target = host_.ReadLinkAt(directory, name);
  if (!target.Ok()) Fail(numbers_.failed(target.error));
  const PathPlace place = PlaceOf(target.value);
  Descriptor parent = Directory(place.directory, directory);
  // Look follows a further link itself, so each link of a chain is checked against the final file
  // as the calls return.
  WalkTarget reached = Look(parent.get(), StatusOf(parent.get()), place.entry);
  // A link that leads nowhere: the name stands for a file that is not there.
  if (!reached.exists) return WalkTarget(host_);
  CheckTarget(link, reached.status);
  // A deeper link has already set the directory that holds the file; overwriting it would pair the
  // name with the wrong directory.
  if (reached.directory.get() < 0) reached.directory = std::move(parent);
  return reached;
}

void Walk::CheckLink(const FileStatus& directory, const FileStatus& link) {
  // The 40th link leaves 0 and passes; the 41st makes it -1 and fails.
  if (--linksLeft_ < 0) Fail(numbers_.failed(ELOOP));
  if (IsSharedDirectory(directory) && !BelongsToUserOrOwner(link, directory, user_)) {
    Fail(numbers_.refused);
  }
}

void Walk::CheckTarget(const FileStatus& link, const FileStatus& target) {
  if (link.owner == user_ || link.owner == kRoot) return;
  if (target.owner != link.owner) Fail(numbers_.refused);
}

FileStatus Walk::StatusOf(int file) {
  HostResult<FileStatus> status = host_.Status(file);
  if (!status.Ok()) Fail(numbers_.failed(status.error));
  return status.value;
}

FileStatus Walk::LinkStatus(int directory, const std::string& name) {
  HostResult<FileStatus> status = host_.StatusAt(directory, name, LinkRule::NoFollow);
  if (!status.Ok()) Fail(numbers_.failed(status.error));
  return status.value;
}

}  // namespace

// Both bits must be set: 01777 is shared, 0777 and 01755 are not.
bool IsSharedDirectory(const FileStatus& directory) {
  return directory.kind == FileKind::Directory && (directory.permissions & kSticky) != 0 &&
         (directory.permissions & kWritableByOthers) != 0;
}

int OpenDirectoryOnPath(Host& host, const std::string& path, FileStatus& status,
                        const OpeningNumbers& numbers) {
  Walk walk(host, numbers);
  // With -1 as the start, only an absolute path works here. The caller owns the handle returned.
  Descriptor directory = walk.Directory(path, -1);
  HostResult<FileStatus> last = host.Status(directory.get());
  if (!last.Ok()) Fail(numbers.failed(last.error));
  status = last.value;
  return directory.Keep();
}

WalkTarget LookAtEntry(Host& host, int directory, const FileStatus& directoryStatus,
                       const std::string& name, const OpeningNumbers& numbers) {
  // Each look has a new Walk, so links followed on the way to the directory do not count against
  // the entry's 40.
  return Walk(host, numbers).Look(directory, directoryStatus, name);
}

}  // namespace lexiphon
