// What the program's channels may write into, whoever runs it. Both the list
// file and the printer keep away from the kernel's own files (/proc, /sys
// and the like, told by their file system's type) and from devices whose
// bytes mean something to the kernel or to hardware: a disk, memory, the
// kernel log, a serial line, the terminal multiplexer (/dev/ptmx). Such a
// device is refused by what its node says, before it is opened: opening
// some devices already does something.
#pragma once

#include <cstdint>

#include "console/channels/host.h"

namespace lexiphon {

// The file systems of the kernel's settings and state, told by their type.
bool IsKernelFileSystem(std::int64_t type);

// devpts, the kernel's file system of the pseudo-terminals' user sides
// (/dev/pts): one of the kernel's own, but a terminal on it is one that a
// person reads.
bool IsTerminalFileSystem(std::int64_t type);

// A device that swallows its bytes by nature: the null device, a parallel
// line printer, a USB printer.
bool IsSinkDevice(const FileStatus& device);

// A terminal that a person reads: a virtual console, a pseudo-terminal's
// user side, the process's own terminal (/dev/tty) or the system console.
// Serial lines are left out: opening one signals the modem.
bool IsTerminalDevice(const FileStatus& device);

}  // namespace lexiphon
