#include "commands/commands.h"

#include <csignal>
#include <new>
#include <optional>
#include <string>

#include "commands/batch.h"
#include "commands/command_run.h"
#include "commands/command_texts.h"
#include "commands/number_command.h"
#include "commands/options.h"
#include "commands/rank_command.h"
#include "commands/words_command.h"
#include "engine/answers.h"
#include "engine/cores.h"
#include "engine/dictionaries.h"
#include "engine/messages.h"
#include "lexicon/letter_table.h"
#include "lexicon/letter_triples.h"
#include "lexicon/spellings.h"
#include "lexicon/telephone_number.h"

namespace lexiphon {
namespace {

constexpr int kPronounceableClass = 6;  // 60

std::optional<Command> CommandNamed(std::string_view name) {
  if (name == "list") return Command::List;
  if (name == "words") return Command::Words;
  if (name == "rank") return Command::Rank;
  if (name == "number") return Command::Number;
  return {};
}

// The runs of three letters of every word that the dial can spell: by
// default those of scowl's common words that the program holds built in;
// of a directory of scowl's lists, the plain words up to class 60 (the
// rarer classes and the names hold runs that no one would say).
bool LoadTriples(const CommandOptions& options, CommandRun& run, LetterTriples& triples) {
  if (options.dictionary.empty()) return triples.AddBuiltIn(options.dial), true;
  const LetterTable& table = DialTable(options.dial);
  std::size_t held = 0;
  const DictionaryLoad load = ReadDictionary(
      options.dictionary,
      [&](std::string_view lines, const WordSource&) { held += triples.AddLines(lines, table); },
      [](const WordSource& source) {
        return source.kind == WordKind::Word && source.sizeClass <= kPronounceableClass;
      });
  if (!load.note.empty()) run.Note(load.note);
  if (!load.error.empty()) return run.Error(load.error), false;
  if (held == 0) return run.Error("the dictionary '" + load.read + "' holds no words"), false;
  return true;
}

void RunList(const CommandOptions& options, CommandRun& run) {
  const LetterTable& table = DialTable(options.dial);
  LetterTriples triples;
  if (options.pronounceable && !LoadTriples(options, run, triples)) return;
  const WordsRequest request{options.dial, {}, 0};
  run.ForEachText(options.operands, [&](std::string_view text, int line) {
    const NumberInput input = ReadNumber(text, request);
    if (!input.fault.empty()) return run.Error(line, input.fault);
    Spellings spellings(input.number, table, options.pronounceable ? &triples : nullptr);
    spellings.ForEach([&](std::string_view lines, int) {
      run.ResultPrinted();
      return run.output.Write(lines);
    });
  });
}

int Run(Command command, std::string_view name, const std::vector<std::string_view>& rest,
        CommandRun& run) {
  CommandOptions options;
  if (auto fault = ReadOptions(command, rest, options)) {
    run.Error(std::string(name) + ": " + *fault + " (lexiphon " + std::string(name) +
              " --help lists the options)");
    return 2;
  }
  if (options.jobs == 0) options.jobs = AvailableCores();
  if (options.help) {
    run.output.Write(CommandHelp(command));
    run.ResultPrinted();
    return run.Finish();
  }
  switch (command) {
    case Command::List:
      RunList(options, run);
      break;
    case Command::Words:
      RunWords(options, run);
      break;
    case Command::Rank:
      RunRank(options, run);
      break;
    case Command::Number:
      RunNumber(options, run);
      break;
  }
  return run.Finish();
}

}  // namespace

bool IsCommand(std::string_view name) { return CommandNamed(name).has_value(); }

int RunCommand(const std::vector<std::string_view>& args, int in, int out, int err) {
  CommandRun run(in, out, err);
  const std::optional<Command> named = args.empty() ? std::nullopt : CommandNamed(args[0]);
  if (!named) {
    run.Error("no such command (lexiphon --help names them)");
    return 2;
  }
  // A reader that goes away ends the output quietly, as an error of write,
  // not by the signal.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    return Run(*named, args[0], std::vector<std::string_view>(args.begin() + 1, args.end()), run);
  } catch (const std::bad_alloc&) {
    // What was printed stays printed; the message says why the rest is not.
    run.output.Flush();
    run.Error("out of memory (a smaller dictionary, or fewer readings with --max, needs less)");
    return 2;
  }
}

}  // namespace lexiphon
