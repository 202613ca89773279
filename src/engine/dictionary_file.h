// Reading a word list file, one word a line.
#pragma once

#include <functional>
#include <span>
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

// A regular word list file, open for its lines to be read in pieces, from
// several threads at once: each piece is read by pread into a block of the
// reader's own, which costs less than mapping the file (its page faults and
// unmapping, several threads contending for the same page tables).
class WordFilePieces {
 public:
  WordFilePieces() = default;
  WordFilePieces(WordFilePieces&& other) noexcept { *this = std::move(other); }
  WordFilePieces& operator=(WordFilePieces&& other) noexcept;
  ~WordFilePieces();

  // What Open gives for a file that is no regular file (a FIFO): it is to
  // be read from its start to its end instead.
  static constexpr int kNotRegular = -1;
  // 0 when the file is open; else the errno of opening it, or kNotRegular.
  int Open(const std::string& path);
  bool open() const { return descriptor_ >= 0; }
  std::size_t size() const { return size_; }

  // Reads the lines that start at the file's offsets [from, to): a line
  // starts at the file's start (after a UTF-8 byte order mark) or after a
  // '\n', so that pieces that meet read every line once. Calls lines(text)
  // with whole lines, each ended by '\n' but perhaps the file's last, and
  // longLine(holdsAnything) for each line too long for `block` (it is no
  // word), whether it holds more than blanks ('\r', ' ' and '\t'). Returns
  // 0 or the errno of the read that failed.
  int ReadLines(std::size_t from, std::size_t to, std::span<char> block,
                const std::function<void(std::string_view)>& lines,
                const std::function<void(bool)>& longLine) const;

 private:
  int descriptor_ = -1;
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
