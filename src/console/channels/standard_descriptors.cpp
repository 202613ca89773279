#include "console/channels/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace lexiphon {

StandardDescriptors GuardStandardDescriptors() {
  StandardDescriptors result;
  for (int number = 0; number < 3; ++number) {
    if (::fcntl(number, F_GETFD) != -1 || errno != EBADF) continue;
    result.closed[number] = true;
    // The lowest free number: this one, since those below it are open.
    const int null = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (null == -1) {
      result.unguarded = true;
      continue;
    }
    if (null != number) {
      ::dup2(null, number);
      ::close(null);
    }
  }
  return result;
}

}  // namespace lexiphon
