/*
 * Walks an absolute path one directory at a time, holding each directory open while the next name
 * is looked up in it, so that a renamed parent cannot divert the walk. In a shared directory a
 * symbolic link counts only when the user or the directory's owner owns it; otherwise the caller's
 * refused number is thrown. OpenDirectoryOnPath yields the last directory's handle and status,
 * which LookAtEntry then needs to judge the final name by the same ownership rule.
 */
#include "console/channels/shared_directory.h"

#include <cerrno>
#include <vector>

#include "console/channels/descriptor.h"

namespace lexiphon {
namespace {

constexpr std::uint32_t kSticky = 01000;
constexpr std::uint32_t kWritableByOthers = 0002;

[[noreturn]] void Fail(ErrorNumber number) { throw OutputFailure{number}; }

// With user 1000 in a directory owned by 0, entries of 1000 and 0 pass and one of 1001 does not.
bool BelongsToUserOrOwner(const FileStatus& entry, const FileStatus& directory,
                          std::uint32_t user) {
  return entry.owner == user || entry.owner == directory.owner;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> components;
  std::string part;
  // The added slash flushes the last component, and empty parts are dropped: "/var//tmp" gives
  // "var" and "tmp", "/" gives none.
  for (char c : path + "/") {
    if (c != '/') {
      part += c;
    } else if (!part.empty()) {
      components.push_back(std::move(part));
      part.clear();
    }
  }
  return components;
}

// How the component of a directory may be reached from its parent.
LinkRule LinkRuleFor(Host& host, int parent, const FileStatus& parentStatus,
                     const std::string& name, const OpeningNumbers& numbers) {
  if (!IsSharedDirectory(parentStatus)) return LinkRule::Follow;
  HostResult<FileStatus> entry = host.StatusAt(parent, name, LinkRule::NoFollow);
  if (!entry.Ok()) Fail(numbers.failed(entry.error));
  // Not a link now, so the open must not follow one that takes its place.
  if (entry.value.kind != FileKind::SymbolicLink) return LinkRule::NoFollow;
  if (!BelongsToUserOrOwner(entry.value, parentStatus, host.UserId())) Fail(numbers.refused);
  return LinkRule::Follow;
}

}  // namespace

bool IsSharedDirectory(const FileStatus& directory) {
  // Both bits are required: mode 1777 is shared, 0755 is not.
  return directory.kind == FileKind::Directory && (directory.permissions & kSticky) != 0 &&
         (directory.permissions & kWritableByOthers) != 0;
}

// The caller owns the returned handle; status is set only on success.
int OpenDirectoryOnPath(Host& host, const std::string& path, FileStatus& status,
                        const OpeningNumbers& numbers) {
  HostResult<int> top = host.OpenDirectory("/");
  if (!top.Ok()) Fail(numbers.failed(top.error));
  Descriptor directory(host, top.value);
  for (const std::string& name : Components(path)) {
    // Asked of the open handle, so the rule is chosen for the very directory that the name is
    // opened in.
    HostResult<FileStatus> here = host.Status(directory.get());
    if (!here.Ok()) Fail(numbers.failed(here.error));
    const LinkRule links = LinkRuleFor(host, directory.get(), here.value, name, numbers);
    HostResult<int> next = host.OpenAt(directory.get(), name, OpenMode::Directory, links);
    // A component that became a link since it was looked at is a trap too.
    if (!next.Ok() && links == LinkRule::NoFollow && next.error == ENOTDIR) {
      HostResult<FileStatus> now = host.StatusAt(directory.get(), name, LinkRule::NoFollow);
      if (now.Ok() && now.value.kind == FileKind::SymbolicLink) Fail(numbers.refused);
    }
    if (!next.Ok()) Fail(numbers.failed(next.error));
    directory.Replace(next.value);
  }
  HostResult<FileStatus> last = host.Status(directory.get());
  if (!last.Ok()) Fail(numbers.failed(last.error));
  status = last.value;
  return directory.Keep();
}

Entry LookAtEntry(Host& host, int directory, const FileStatus& directoryStatus,
                  const std::string& name, const OpeningNumbers& numbers) {
  Entry entry;
  const bool shared = IsSharedDirectory(directoryStatus);
  HostResult<FileStatus> found = host.StatusAt(directory, name, LinkRule::NoFollow);
  // A missing name is no failure: the caller gets the entry with nothing filled in.
  if (!found.Ok() && found.error == ENOENT) return entry;
  if (!found.Ok()) Fail(numbers.failed(found.error));
  const std::uint32_t user = host.UserId();
  if (found.value.kind != FileKind::SymbolicLink) {
    const FileKind kind = found.value.kind;
    // Only regular files and FIFOs are held to the ownership rule here; other kinds are returned
    // with their status, whoever owns them.
    if (shared && (kind == FileKind::Regular || kind == FileKind::Fifo) &&
        !BelongsToUserOrOwner(found.value, directoryStatus, user)) {
      Fail(numbers.refused);
    }
    entry.exists = true;
    entry.status = found.value;
    entry.links = shared ? LinkRule::NoFollow : LinkRule::Follow;
    return entry;
  }
  if (shared && !BelongsToUserOrOwner(found.value, directoryStatus, user)) Fail(numbers.refused);
  // The second look follows the link, so the status returned is the target's.
  HostResult<FileStatus> target = host.StatusAt(directory, name, LinkRule::Follow);
  // A link that leads nowhere names a file that is not there.
  if (!target.Ok() && target.error == ENOENT) return entry;
  if (!target.Ok()) Fail(numbers.failed(target.error));
  entry.exists = true;
  entry.status = target.value;
  return entry;
}

}  // namespace lexiphon
