#include "commands/words_command.h"

#include <string>

#include "commands/batch.h"
#include "commands/reading_setup.h"
#include "engine/answers.h"

namespace lexiphon {
namespace {

constexpr int kMostHeldReadings = 1000;

}  // namespace

void RunWords(const CommandOptions& options, CommandRun& run) {
  ReadingSetup setup;
  if (!PrepareReadings(options, run, setup)) return;
  const auto answer = [&](const InputText& input, LineAnswer& into) {
    const NumberInput number = ReadNumber(input.text, setup.request);
    if (!number.fault.empty()) return void(into.error = number.fault);
    std::string line;
    if (input.several && !into.Out(number.number.text + ":\n")) return;
    AnswerWords(number.number, setup.request, *setup.index, [&](const Reading& reading) {
      into.found = true;
      line.assign(reading.text);
      if (options.scores) line.append("\t").append(std::to_string(reading.cost));
      line += '\n';
      return into.Out(line);
    });
  };
  // The readings of a number are held until their turn: with --all, or
  // very many, they stream from one thread instead.
  const bool bounded = options.most > 0 && options.most <= kMostHeldReadings;
  AnswerEach(run, options.operands, bounded ? options.jobs : 1, true, answer,
             [&](int line, LineAnswer& answer) { DeliverPlainly(run, line, answer); });
}

}  // namespace lexiphon
