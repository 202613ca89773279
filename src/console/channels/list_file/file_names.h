// Resolving a list-file name as the user typed it into the full name, and
// finding the file that the full name stands for on Linux.
//
// The one drive is C, whose top directory is the file system root; its
// current directory is the working directory, whose names are taken as the
// system gives them. The names that the user typed follow the program's
// naming rules (capitals, eight plus three characters, no forbidden
// characters) and are then matched against the directories' entries without
// regard to case, so that list.txt finds an existing List.txt.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/channels/host.h"
#include "console/error_numbers.h"

namespace lexiphon {

struct ResolvedName {
  // 0 when the name resolved; otherwise resolving stopped with this number.
  ErrorNumber error = 0;
  // "KYBD", "LPT1", "PIPE" ... when the name is a device word with its colon.
  std::string deviceWord;
  char drive = 'C';
  // The path below the drive's top directory. The first systemParts come from
  // the working directory; the others were typed and are in capitals.
  std::vector<std::string> components;
  std::size_t systemParts = 0;
  // The name stands for a directory: it ends in a separator, ".", "..", or
  // names the top directory itself.
  bool namesDirectory = false;
  // Drive letter, colon and path, "\" between the components.
  std::string fullName;
};

// Answers the working directory when a name without a leading separator
// needs it.
using CurrentDirectoryQuery = std::function<HostResult<std::string>()>;

ResolvedName ResolveListFileName(std::string_view name,
                                 const CurrentDirectoryQuery& currentDirectory);

// Where a resolved name lives on Linux: the directory and the entry in it.
struct SystemPath {
  std::string directory;
  std::string entry;
};

// Matches each typed component against its directory's entries: an entry
// of exactly that name first, then one that differs only in case. A name
// that matches nothing is kept in capitals. The typed names go to the
// system in its codeset; one that the codeset cannot hold fails with 64.
// Throws OutputFailure when a directory cannot be read for another reason
// than a missing permission.
SystemPath LocateListFile(const ResolvedName& resolved, Host& host);

}  // namespace lexiphon
