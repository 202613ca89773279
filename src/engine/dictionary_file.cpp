#include "engine/dictionary_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <span>

namespace lexiphon {
namespace {

constexpr std::size_t kBlock = 128 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Larger lists are read in blocks, so that they take no more memory than a
// block, whatever they hold.
constexpr std::size_t kLargestMapped = 64 * 1024 * 1024;

ssize_t ReadSome(int descriptor, char* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(descriptor, into, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

int ReadInBlocks(int descriptor, const std::function<void(std::string_view)>& lines);

}  // namespace

MappedWordFile& MappedWordFile::operator=(MappedWordFile&& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  return *this;
}

MappedWordFile::~MappedWordFile() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

int MappedWordFile::Map(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  struct stat status {};
  int result = kNotMapped;
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
      static_cast<std::size_t>(status.st_size) <= kLargestMapped) {
    void* data = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE,
                        descriptor, 0);
    if (data != MAP_FAILED) {
      *this = MappedWordFile();
      data_ = data;
      size_ = static_cast<std::size_t>(status.st_size);
      result = 0;
    }
  } else if (S_ISREG(status.st_mode) && status.st_size == 0) {
    result = 0;  // an empty file: no lines
  }
  ::close(descriptor);
  return result;
}

std::string_view MappedWordFile::text() const {
  std::string_view text(static_cast<const char*>(data_), size_);
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

int ReadWordFile(const std::string& path, const std::function<void(std::string_view)>& lines) {
  MappedWordFile mapped;
  const int mapping = mapped.Map(path);
  if (mapping == 0) {
    if (!mapped.text().empty()) lines(mapped.text());
    return 0;
  }
  if (mapping != MappedWordFile::kNotMapped) return mapping;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  return ReadInBlocks(descriptor, lines);
}

namespace {

int ReadInBlocks(int descriptor, const std::function<void(std::string_view)>& lines) {
  // One block for every file a thread reads, made once: a new one for each
  // of scowl's 80 files costs more than reading them.
  thread_local const std::unique_ptr<char[]> buffer(new char[kBlock]);
  const std::span<char> block(buffer.get(), kBlock);
  std::size_t held = 0;   // the start of a line that the last block cut
  bool skipping = false;  // within a line longer than a block
  bool first = true;      // whose byte order mark, if any, is the file's
  for (;;) {
    const ssize_t got = ReadSome(descriptor, block.data() + held, block.size() - held);
    if (got < 0) {
      const int error = errno;
      ::close(descriptor);
      return error;
    }
    std::size_t size = held + static_cast<std::size_t>(got);
    if (first && std::string_view(block.data(), size).starts_with(kByteOrderMark)) {
      std::memmove(block.data(), block.data() + kByteOrderMark.size(),
                   size - kByteOrderMark.size());
      size -= kByteOrderMark.size();
    }
    first = false;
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

}  // namespace
}  // namespace lexiphon
