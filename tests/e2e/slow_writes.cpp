// Loaded into the program with LD_PRELOAD by the e2e tests: every pwrite,
// that is every block of a list file, first waits LEXIPHON_SLOW_WRITE_MS
// milliseconds (40 unless set), as on a slow disk, so that a signal surely
// comes while a listing is being written. A signal does not cut the wait
// short, as it does not cut short a write to a disk.
#include <dlfcn.h>
#include <sys/types.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>

namespace {

using PositionedWrite = ssize_t (*)(int, const void*, size_t, off_t);

void Wait() {
  const char* setting = std::getenv("LEXIPHON_SLOW_WRITE_MS");
  const long milliseconds = setting != nullptr ? std::atol(setting) : 40;
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
  while (nanosleep(&left, &left) == -1 && errno == EINTR) {
  }
}

ssize_t Forward(const char* name, int fd, const void* bytes, size_t count, off_t offset) {
  const int saved = errno;
  Wait();
  errno = saved;
  auto real = reinterpret_cast<PositionedWrite>(dlsym(RTLD_NEXT, name));
  if (real == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd, bytes, count, offset);
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
  return Forward("pwrite", fd, bytes, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t offset) {
  return Forward("pwrite64", fd, bytes, count, offset);
}
