// Reading a word list file, one word a line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lexiphon {

// A word list mapped whole into memory, read-only: no copy of its bytes,
// and its lines can be looked at from several threads at once.
class MappedWordFile {
 public:
  MappedWordFile() = default;
  MappedWordFile(MappedWordFile&& other) noexcept { *this = std::move(other); }
  MappedWordFile& operator=(MappedWordFile&& other) noexcept;
  ~MappedWordFile();

  // What Map gives for a file that is to be read in blocks instead: one
  // that is no regular file (a FIFO), too large to map, or that cannot be
  // mapped (a limit on the address space).
  static constexpr int kNotMapped = -1;
  // 0 when the file is mapped; else the errno of opening it, or kNotMapped.
  int Map(const std::string& path);
  // Its text, without a UTF-8 byte order mark at its start.
  std::string_view text() const;

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

// Calls lines(text) with the file's lines, a block of whole lines at a time
// (each ended by '\n' but perhaps the file's last), or all of them at once
// where the file can be mapped. A line longer than a block may be passed
// over (it is no word), and a UTF-8 byte order mark at the file's start is
// no part of its first line. Returns 0, or the errno of the failure to
// open or read it.
int ReadWordFile(const std::string& path, const std::function<void(std::string_view)>& lines);

}  // namespace lexiphon
