// How the system's errno answers map onto the ErrorNumbers that the list
// file and the printer raise. The same errno can mean different
// things depending on the call: what matters is the operation.
#pragma once

#include "console/channels/host.h"
#include "console/error_numbers.h"

namespace lexiphon {

// The answers that mean the disk could not take the bytes: the list file is
// lost for this listing.
bool IsDiskFull(SystemError error);

// A call made while opening the list file: finding its directory, opening,
// locking, reading the append position. A missing directory is 76.
ErrorNumber OpeningError(SystemError error);
// Creating the list file: ENOSPC is a full directory when the file system
// has no free entries left, a full disk otherwise.
ErrorNumber CreationError(SystemError error, bool noFreeEntries);
// Writing, syncing or closing the list file.
ErrorNumber StoringError(SystemError error);

// Writing to a printer that is no parallel port (a terminal, a FIFO, a file):
// the ErrorNumber of a failure other than a device that takes no byte.
ErrorNumber PrinterWriteError(SystemError error);
// A parallel port that refused a byte (EIO) or took none in time: its status
// byte tells off-line from a fault; statusKnown is false when the status
// could not be read.
ErrorNumber PrinterPortError(bool statusKnown, int status);

}  // namespace lexiphon
