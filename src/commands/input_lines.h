// The lines of the standard input, one at a time, read in large blocks.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lexiphon {

class InputLines {
 public:
  // A line longer than this is not taken whole: it reads as too long.
  static constexpr std::size_t kLongestLine = 64 * 1024;

  // beforeWait runs before a read of a block that would wait for the
  // writer: the results of the lines so far can go out first.
  explicit InputLines(int descriptor, std::function<void()> beforeWait = {});

  enum class Result { Line, TooLong, End, Failed };
  // The next line without its line end ('\n', or "\r\n"); the last line
  // needs none.
  Result Next(std::string_view& line);

  int lineNumber() const { return lineNumber_; }  // of the line last given, from 1
  int error() const { return error_; }            // the errno after Failed
  // Whether more lines may follow, without waiting: false only when the
  // input is known to end after the line last given; while its writer has
  // not written more yet (someone typing), more may well follow.
  bool MoreFollow();

 private:
  bool Fill();  // reads one more block; false at the end or on a failure

  int descriptor_;
  std::function<void()> beforeWait_;
  std::vector<char> block_;
  std::size_t start_ = 0, end_ = 0;
  std::string line_;
  bool ended_ = false;
  int lineNumber_ = 0;
  int error_ = 0;
};

}  // namespace lexiphon
