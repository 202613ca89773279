#include "engine/dictionary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace lexiphon {
namespace {

constexpr std::size_t kBlock = 128 * 1024;

ssize_t ReadSome(int descriptor, char* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(descriptor, into, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

int ReadWordFile(const std::string& path, const std::function<void(std::string_view)>& lines) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  std::vector<char> block(kBlock);
  std::size_t held = 0;   // the start of a line that the last block cut
  bool skipping = false;  // within a line longer than a block
  for (;;) {
    const ssize_t got = ReadSome(descriptor, block.data() + held, block.size() - held);
    if (got < 0) {
      const int error = errno;
      ::close(descriptor);
      return error;
    }
    const std::size_t size = held + static_cast<std::size_t>(got);
    std::string_view text(block.data(), size);
    if (got == 0) {
      if (!skipping && size > 0) lines(text);
      break;
    }
    std::size_t end = text.rfind('\n');
    if (end == std::string_view::npos) {
      // No line end in a whole block: the line is too long to be a word.
      skipping = skipping || size == block.size();
      held = skipping ? 0 : size;
      continue;
    }
    std::string_view whole = text.substr(0, end + 1);
    if (skipping) whole.remove_prefix(whole.find('\n') + 1);
    skipping = false;
    if (!whole.empty()) lines(whole);
    held = size - (end + 1);
    std::memmove(block.data(), block.data() + end + 1, held);
  }
  ::close(descriptor);
  return 0;
}

}  // namespace lexiphon
