// What a list file may be. A listing writes into a regular file on a disk
// file system, a FIFO (a program reading it), or a device that swallows its
// bytes by nature: the null device or a line printer. Everything else is
// refused before a byte is written: block devices, sockets, directories,
// every other character device (terminals, serial ports, memory, the kernel
// log ...), and any file of /proc, /sys or another of the kernel's own file
// systems (destination_kinds.h), so that no listing, whoever runs it, ever
// writes into a disk device or a kernel setting.
#pragma once

#include <cstdint>

#include "console/channels/host.h"

namespace lexiphon {

enum class ListDestination : std::uint8_t {
  DiskFile,  // an append position and the block buffer
  Stream,    // a FIFO or a sink device: one byte at a time, no append position
  Refused,
};

// Decides by what the name leads to (after links).
ListDestination ClassifyListDestination(const FileStatus& status);

}  // namespace lexiphon
