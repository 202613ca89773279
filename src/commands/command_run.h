// What the commands share while they run: the numbers or texts to
// work on (the operands, else the lines of the standard input), the output,
// the messages, and the exit status as grep has it: 0 when a result was
// printed, 1 when none was, 2 after any error.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/input_lines.h"
#include "commands/output.h"

namespace lexiphon {

class CommandRun {
 public:
  CommandRun(int in, int out, int err) : output(out), in_(in), err_(err) {}

  Output output;  // the results

  // Calls work(text, line) for each operand (line 0), or, with none, for
  // each line of the standard input (with skipBlank, those that are not
  // blank), numbered from 1. Stops once the output has ended.
  using Work = std::function<void(std::string_view text, int line)>;
  void ForEachText(const std::vector<std::string_view>& operands, const Work& work,
                   bool skipBlank = true);

  // "lexiphon: " and the message on the standard error, after the results
  // so far, so that it stands at its place among them; the status is 2.
  void Error(std::string_view message);
  // The same about a line of the standard input (0: an operand).
  void Error(int line, std::string_view message);
  // "lexiphon: note: " and the message: a word to the user, no error.
  void Note(std::string_view message);
  void ResultPrinted() { printed_ = true; }
  bool OutputOpen() const { return output.state() == Output::State::Open; }
  // While the lines of the standard input are worked on: whether more may
  // follow the line given, as far as can be told without waiting (see
  // InputLines::MoreFollow).
  bool MoreLinesFollow() { return lines_ != nullptr && lines_->MoreFollow(); }
  int input() const { return in_; }  // the standard input

  // Writes out the rest and gives the exit status.
  int Finish();

 private:
  void ForEachLine(const Work& work, bool skipBlank);
  void Say(std::string_view prefix, std::string_view message);

  int in_, err_;
  InputLines* lines_ = nullptr;  // while the lines of the standard input are worked on
  bool failed_ = false;
  bool printed_ = false;
};

}  // namespace lexiphon
