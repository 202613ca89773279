/*
 * Feeds a command its texts, one call of work for each, and folds what happened into a single exit
 * status. The standard input is read only when there are no operands. An error marks the run as
 * failed without ending the program, so the status is settled in Finish, which belongs after the
 * last result and message.
 */
#include "commands/command_run.h"

#include <cstring>

#include "engine/shown_text.h"
#include "io/write_all.h"
#include "lexicon/telephone_number.h"

namespace lexiphon {
void CommandRun::ForEachText(const std::vector<std::string_view>& operands, const Work& work,
                             bool skipBlank) {
  if (operands.empty()) return ForEachLine(work, skipBlank);
  for (std::string_view operand : operands) {
    if (!OutputOpen()) return;
    work(operand, 0);
  }
}

void CommandRun::ForEachLine(const Work& work, bool skipBlank) {
  // Someone typing numbers sees each one's results before typing the next;
  // from a file the output still goes in large blocks.
  InputLines lines(in_, [this] { output.Flush(); });
  lines_ = &lines;
  std::string_view line;
  for (;;) {
    const InputLines::Result result = lines.Next(line);
    if (result == InputLines::Result::End) break;
    if (result == InputLines::Result::Failed) {
      Error(std::string("cannot read the standard input: ") + std::strerror(lines.error()));
      break;
    }
    if (result == InputLines::Result::TooLong) {
      // A line too long costs the run its status but not the lines after it; a failed read above
      // ends the loop.
      Error(lines.lineNumber(),
            "longer than " + std::to_string(InputLines::kLongestLine) + " bytes");
      continue;
    }
    if (skipBlank && TrimBlanks(line).empty()) continue;
    work(line, lines.lineNumber());
    if (!OutputOpen()) break;
  }
  // The reader is local to this call, so a pointer kept longer would dangle; MoreLinesFollow takes
  // null as no more lines.
  lines_ = nullptr;
}

void CommandRun::Error(std::string_view message) {
  failed_ = true;
  output.Flush();
  Say("lexiphon: ", message);
}

void CommandRun::Error(int line, std::string_view message) {
  if (line == 0) return Error(message);
  Error("line " + std::to_string(line) + ": " + std::string(message));
}

// Unlike Error, this neither flushes nor sets failed_: the status stays as it was, and a note may
// overtake results still held in output.
void CommandRun::Note(std::string_view message) { Say("lexiphon: note: ", message); }

void CommandRun::Say(std::string_view prefix, std::string_view message) {
  std::string text(prefix);
  text += message;
  text += '\n';
  // When this fails there is nowhere left to say it; the status still says 2.
  WriteAll(err_, text);
}

int CommandRun::Finish() {
  output.Flush();
  if (output.state() == Output::State::Failed) {
    Error(std::string("cannot write the results: ") + std::strerror(output.error()));
  }
  // Tested before printed_, so an error outweighs results: nine lines answered and one too long
  // still give 2.
  if (failed_) return 2;
  return printed_ ? 0 : 1;
}

}  // namespace lexiphon
