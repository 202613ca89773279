#include "commands/words_command.h"

#include <string>

#include "commands/reading_setup.h"
#include "engine/answers.h"

namespace lexiphon {

void RunWords(const CommandOptions& options, CommandRun& run) {
  ReadingSetup setup;
  if (!PrepareReadings(options, run, setup)) return;
  std::string out;
  run.ForEachText(options.operands, [&](std::string_view text, int line) {
    const NumberInput input = ReadNumber(text, setup.request);
    if (!input.fault.empty()) return run.Error(line, input.fault);
    if (run.Several()) {
      out.assign(input.number.text);
      out += ":\n";
      if (!run.output.Write(out)) return;
    }
    AnswerWords(input.number, setup.request, *setup.index, [&](const Reading& reading) {
      run.ResultPrinted();
      out.assign(reading.text);
      if (options.scores) out += '\t' + std::to_string(reading.cost);
      out += '\n';
      return run.output.Write(out);
    });
  });
}

}  // namespace lexiphon
