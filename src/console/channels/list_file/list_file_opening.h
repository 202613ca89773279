// Opening the list file where its name leads: what is there decides whether
// and how it is opened (see list_destination.h for what a list file may be,
// path_walk.h for the rules of directories such as /tmp).
//
// The steps keep to the order of an opening for appending: a file that is
// not there is created, empty, and opened again (53 if it is gone by then);
// a file that refuses reading and writing is asked for writing alone, and
// refused all the same (75), since appending needs to read it; a file that
// another program holds is 70. A FIFO is opened at its writing end, which
// opens only while a reader is there: without one the drive is not ready
// (71).
#pragma once

#include <cstdint>

#include "console/channels/host.h"
#include "console/channels/list_file/file_names.h"

namespace lexiphon {

struct OpenedListFile {
  int file = -1;
  // A FIFO or a sink device: no append position, bytes one at a time.
  bool stream = false;
  // A disk file's append position.
  std::int64_t start = 0;
  // The directory's handle when the opening created the file there, so that
  // the closing can put the new name on the disk; -1 otherwise.
  int createdIn = -1;
};

// Throws OutputFailure, leaving nothing open.
OpenedListFile OpenListFileAt(Host& host, const SystemPath& path);

}  // namespace lexiphon
