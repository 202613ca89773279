// Sticky directories that everyone may write to, such as /tmp, are where
// another user can lay a trap: a link named like the user's list file that
// points at a file of the user's, or a file of their own for the listing to
// append to. The program applies the kernel's rules for such directories
// (protected_symlinks, protected_fifos, protected_regular) itself, whatever
// the machine's settings say: there a symbolic link is followed only when it
// belongs to the user or to the directory's owner, and an existing FIFO or
// regular file that belongs to someone else is not opened.
#pragma once

#include <string>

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
// the root one component at a time, so that the rule for links holds in
// every shared directory on the way. Its status goes to `status`. Throws
// OutputFailure.
int OpenDirectoryOnPath(Host& host, const std::string& path, FileStatus& status,
                        const OpeningNumbers& numbers);

struct Entry {
  bool exists = false;
  // What the name leads to, through a link that may be followed.
  FileStatus status;
  // How the entry is to be opened: in a shared directory an entry that is
  // no link is opened without following one, so that it cannot be swapped
  // for a link meanwhile.
  LinkRule links = LinkRule::Follow;
};

// Looks at an entry of a directory before it is opened, applying the rules
// of shared directories. Throws OutputFailure.
Entry LookAtEntry(Host& host, int directory, const FileStatus& directoryStatus,
                  const std::string& name, const OpeningNumbers& numbers);

}  // namespace lexiphon
