/*
 * Offers one byte to a descriptor until it is taken, an error comes or the patience runs out. Only
 * EAGAIN leads to another try.
 */
#include "console/channels/device_writer.h"

#include <algorithm>
#include <cerrno>

namespace lexiphon {
namespace {

// How long a parallel port is left alone before it is asked again.
constexpr int kPortPauseMilliseconds = 10;

}  // namespace

DeviceResult SendByteToDevice(Host& host, int file, char byte, int patienceMilliseconds,
                              bool port) {
  // Fixed once, so repeated tries and interrupted waits do not stretch the patience.
  const std::int64_t deadline = host.MonotonicMilliseconds() + patienceMilliseconds;
  for (;;) {
    HostResult<std::size_t> written = host.Write(file, &byte, 1);
    if (written.Ok() && written.value == 1) return {DeviceAnswer::Taken, 0};
    if (written.Ok()) return {DeviceAnswer::Refused, 0};
    if (written.error != EAGAIN) return {DeviceAnswer::Failed, written.error};
    const std::int64_t remaining = deadline - host.MonotonicMilliseconds();
    // Checked after a write, so even a patience of 0 gives the device one try.
    if (remaining <= 0) return {DeviceAnswer::NothingTaken, 0};
    if (port) {
      host.Sleep(static_cast<int>(std::min<std::int64_t>(remaining, kPortPauseMilliseconds)));
      continue;
    }
    // Whether the wait timed out is not looked at: the loop writes once more, and the deadline
    // check then ends it.
    HostResult<bool> waited = host.WaitUntilWritable(file, static_cast<int>(remaining));
    if (!waited.Ok()) return {DeviceAnswer::Failed, waited.error};
  }
}

}  // namespace lexiphon
