// Handing one byte to a device or a FIFO that takes bytes when it can. The
// descriptor never blocks: the writer waits for the device, up to a
// deadline, and a signal that ends the program ends the wait. A parallel
// printer port cannot be waited for, so it is asked again after short
// pauses.
#pragma once

#include <cstdint>

#include "console/channels/host.h"

namespace lexiphon {

enum class DeviceAnswer : std::uint8_t {
  Taken,
  NothingTaken,  // the device took nothing before the deadline
  Refused,       // the device took no byte and reported nothing
  Failed,        // the write or the wait failed with an errno
};

struct DeviceResult {
  DeviceAnswer answer = DeviceAnswer::Taken;
  SystemError error = 0;
};

DeviceResult SendByteToDevice(Host& host, int file, char byte, int patienceMilliseconds, bool port);

}  // namespace lexiphon
