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

ssize_t ReadSomeAt(int descriptor, char* into, std::size_t size, std::size_t offset) {
  for (;;) {
    const ssize_t got = ::pread(descriptor, into, size, static_cast<off_t>(offset));
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool HoldsAnything(std::string_view text) {
  return text.find_first_not_of("\r \t") != std::string_view::npos;
}

}  // namespace

WordFilePieces& WordFilePieces::operator=(WordFilePieces&& other) noexcept {
  std::swap(descriptor_, other.descriptor_);
  std::swap(size_, other.size_);
  return *this;
}

WordFilePieces::~WordFilePieces() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

int WordFilePieces::Open(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return kNotRegular;
  }
  *this = WordFilePieces();
  descriptor_ = descriptor;
  size_ = static_cast<std::size_t>(status.st_size);
  return 0;
}

int WordFilePieces::ReadLines(std::size_t from, std::size_t to, std::span<char> block,
                              const std::function<void(std::string_view)>& lines,
                              const std::function<void(bool)>& longLine) const {
  // A piece's first line starts at `from` when the byte before it ends a
  // line, else after the next line end: the lines before are the piece
  // before's.
  std::size_t offset = from == 0 ? 0 : from - 1;  // of the next byte to read
  std::size_t held = 0;                           // the start of a line that the last block cut
  bool seeking = from > 0;                        // before the piece's first line
  bool inLongLine = false;                        // within a line longer than a block
  bool longHolds = false;                         // whether that line holds more than blanks
  std::size_t firstLineAt = 0;                    // after the byte order mark, if any
  for (bool first = true;; first = false) {
    const ssize_t got = ReadSomeAt(descriptor_, block.data() + held, block.size() - held, offset);
    if (got < 0) return errno;
    const bool atEnd = got == 0;
    offset += static_cast<std::size_t>(got);
    std::string_view text(block.data(), held + static_cast<std::size_t>(got));
    held = 0;
    if (first && from == 0 && text.starts_with(kByteOrderMark)) {
      text.remove_prefix(kByteOrderMark.size());
      firstLineAt = kByteOrderMark.size();
    }
    if (seeking || inLongLine) {
      const std::size_t end = text.find('\n');
      if (inLongLine) longHolds = longHolds || HoldsAnything(text.substr(0, end));
      if (end == std::string_view::npos && !atEnd) continue;
      if (inLongLine) longLine(longHolds);
      seeking = inLongLine = longHolds = false;
      if (end == std::string_view::npos) return 0;
      text.remove_prefix(end + 1);
    }
    // The file's offset of text's first byte, which starts a line, and how
    // many bytes of text start the piece's lines. The file's first line is
    // the first piece's, even where its byte order mark fills that piece.
    const std::size_t textAt = offset - text.size();
    const bool firstLine = from == 0 && textAt == firstLineAt;
    if (textAt >= to && !firstLine) return 0;
    const std::size_t starting = textAt < to ? to - textAt : 1;
    if (starting <= text.size()) {
      // The piece's last line starts in this block: it ends at the next
      // line end, perhaps in a later block.
      const std::size_t end = text.find('\n', starting - 1);
      if (end != std::string_view::npos) return lines(text.substr(0, end + 1)), 0;
    }
    if (atEnd) {
      if (!text.empty()) lines(text);
      return 0;
    }
    const std::size_t end = text.rfind('\n');
    if (end == std::string_view::npos && text.size() == block.size()) {
      // No line end in a whole block: the line is too long to be a word.
      inLongLine = true;
      longHolds = HoldsAnything(text);
      continue;
    }
    const std::size_t whole = end == std::string_view::npos ? 0 : end + 1;
    if (whole > 0) lines(text.substr(0, whole));
    held = text.size() - whole;
    std::memmove(block.data(), text.data() + whole, held);
  }
}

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
