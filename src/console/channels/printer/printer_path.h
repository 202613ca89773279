// The way to the printer's node, for a device, a FIFO and a file alike. The
// path (absolute, or from the working directory) is walked by the rules of
// path_walk.h whatever it leads to, so that no link or FIFO that another
// user laid in a shared directory, no link of theirs to root's FIFO or
// terminal, and no name among the kernel's own files (/proc/PID/fd/N, /sys)
// ever receives a printout. A walk that fails or is refused is a printer
// that is not there (68).
#pragma once

#include <cstdint>
#include <string>

#include "console/channels/descriptor.h"
#include "console/channels/host.h"
#include "console/channels/path_walk.h"

namespace lexiphon {

struct PrinterPlace {
  explicit PrinterPlace(Host& host) : directory(host, -1), node(host) {}
  // The directory that holds the path's last name, and that name.
  Descriptor directory;
  std::string name;
  // What the name leads to. It is opened in its own directory without
  // following a link, so that it cannot be swapped for one meanwhile.
  WalkTarget node;
  int NodeDirectory() const { return node.In(directory.get()); }
};

// Throws OutputFailure (68).
PrinterPlace WalkPrinterPath(Host& host, const std::string& path);

// Whether the node that was opened is the node that the walk judged: a
// node swapped meanwhile for another is refused, unless it is of the same
// kind and owner and the same device, which every rule would judge alike.
bool SameNode(const FileStatus& opened, const FileStatus& judged);

}  // namespace lexiphon
