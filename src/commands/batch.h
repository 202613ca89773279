// Numbers or texts answered in batches: the operands, or the lines of the
// standard input, answered on several threads and given out in the input's
// order, as one thread would have given them. Memory holds a few batches,
// however long the input.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_run.h"

namespace lexiphon {

// One number or text of the input, as its answer sees it.
struct InputText {
  std::string_view text;
  int line = 0;          // of the standard input, from 1; 0 for an operand
  bool several = false;  // whether more than one text is answered (see CommandRun::Several)
};

// The answer to one text. Its output is held for its turn, or, when the
// answer is given on the caller's thread alone, written at once (so that a
// number's every reading streams).
struct LineAnswer {
  // False once the output has ended.
  bool Out(std::string_view text) {
    if (direct != nullptr) return direct->output.Write(text);
    out.append(text);
    return true;
  }

  std::string out;     // for the standard output, in its turn
  std::string error;   // for the standard error, after the output; empty for none
  bool found = false;  // a result was given
  int cost = 0;        // rank: of the best reading, and its pieces
  int pieces = 0;
  CommandRun* direct = nullptr;  // where the output goes at once
};

// answer(text, into) is called on any of `jobs` threads at once; deliver
// (text line, answer) on the calling thread, one at a time, in the input's
// order. With one job, or for the operands, every answer is given on the
// calling thread and its output written at once: for answers that have no
// bound. With skipBlank, blank lines of the standard input are passed over.
using Answer = std::function<void(const InputText& text, LineAnswer& into)>;
using Deliver = std::function<void(int line, LineAnswer& answer)>;
void AnswerEach(CommandRun& run, const std::vector<std::string_view>& operands, int jobs,
                bool skipBlank, const Answer& answer, const Deliver& deliver);

// What most commands do with an answer: its output, then its message.
void DeliverPlainly(CommandRun& run, int line, LineAnswer& answer);

}  // namespace lexiphon
