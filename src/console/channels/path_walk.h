// The safe path walk that both channels open their files by. Links are
// followed by the program itself, one at a time, never by the kernel, so
// that two rules hold for every link of a chain:
//
// - Sticky directories that everyone may write to, such as /tmp, are where
//   another user can lay a trap: a link named like the user's list file
//   that points at a file of the user's, or a file of their own for the
//   listing to append to. The program applies the kernel's rules for such
//   directories (protected_symlinks, protected_fifos, protected_regular)
//   itself, whatever the machine's settings say: there a symbolic link is
//   followed only when it belongs to the user or to the directory's owner,
//   and an existing FIFO or regular file that belongs to someone else is
//   not opened.
// - In every directory, as systemd's safe path walk has it, a link that
//   belongs neither to the user nor to root leads only to something that
//   belongs to the link's owner: another user's link in their own home
//   cannot send root's listing into root's files.
//
// At most 40 links are followed on one walk, as the kernel does (ELOOP).
#pragma once

#include <string>

#include "console/channels/descriptor.h"
#include "console/channels/host.h"
#include "console/error_numbers.h"

namespace lexiphon {

// What a failing step of an opening raises: the number for a trap that the
// rules refuse, and the number for any other failure of a call.
struct OpeningNumbers {
  ErrorNumber refused;
  ErrorNumber (*failed)(SystemError);
};

// A sticky directory that everyone may write to.
bool IsSharedDirectory(const FileStatus& directory);

// Opens a handle on a directory (for OpenAt), walking its absolute path from
// the root one component at a time. Its status goes to `status`. Throws
// OutputFailure.
int OpenDirectoryOnPath(Host& host, const std::string& path, FileStatus& status,
                        const OpeningNumbers& numbers);

// What a name in a directory leads to, once its links are followed.
struct WalkTarget {
  explicit WalkTarget(Host& host) : directory(host, -1) {}
  bool exists = false;
  // Of the file itself, never of a link.
  FileStatus status;
  // Where the file is: the directory that holds it when a link led
  // elsewhere (-1 for the directory that was asked), and its name there. It
  // is opened there without following a link, so that it cannot be swapped
  // for one meanwhile.
  Descriptor directory;
  std::string name;
  int In(int asked) const { return directory.get() >= 0 ? directory.get() : asked; }
};

// Looks at an entry of a directory before it is opened, applying the rules
// to every link on the way. A link that leads nowhere names a file that is
// not there. Throws OutputFailure.
WalkTarget LookAtEntry(Host& host, int directory, const FileStatus& directoryStatus,
                       const std::string& name, const OpeningNumbers& numbers);

}  // namespace lexiphon
