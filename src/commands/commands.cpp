/*
 * Turns a command line into one run: RunCommand finds the command, reads its options and hands
 * them, with a shared CommandRun, to the function that does the work. Those functions return
 * nothing; errors and printed results are recorded in the CommandRun, and Finish makes the exit
 * status from them. A text that cannot be handled is reported, and the next one is still tried.
 */
#include "commands/commands.h"

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>

#include "commands/command_run.h"
#include "commands/command_texts.h"
#include "commands/dictionary_file.h"
#include "commands/options.h"
#include "commands/words_command.h"
#include "lexicon/letter_table.h"
#include "lexicon/letter_triples.h"
#include "lexicon/spellings.h"
#include "lexicon/telephone_number.h"

namespace lexiphon {
namespace {

std::optional<Command> CommandNamed(std::string_view name) {
  if (name == "list") return Command::List;
  if (name == "words") return Command::Words;
  if (name == "number") return Command::Number;
  return {};
}

// The runs of three letters of every word that the dial can spell.
bool LoadTriples(const CommandOptions& options, CommandRun& run, LetterTriples& triples) {
  const LetterTable& table = DialTable(options.dial);
  std::string word;
  const auto entry = [&](std::string_view line) {
    // Without this, each word of a dictionary with "\r\n" line ends would be dropped below for its
    // '\r'.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    word.clear();
    for (char c : line) {
      // One character without a digit drops the whole word, be it an apostrophe or a Q under the
      // classic dial.
      if (DigitOfLetter(table, c) < 0) return;
      // Clearing bit 0x20 makes a capital: 'a' is 0x61, 'A' is 0x41.
      word += static_cast<char>(c & ~0x20);
    }
    triples.AddWord(word);
  };
  const std::string failure = ReadDictionary(options.dictionary, [&](std::string_view lines) {
    for (std::size_t start = 0; start < lines.size();) {
      // With no line end left, find gives npos, the largest value, and min picks the end of the
      // text. "AB\nCD" yields 0 to 2, then 3 to 5, and start = 6 ends the loop.
      const std::size_t end = std::min(lines.find('\n', start), lines.size());
      entry(lines.substr(start, end - start));
      start = end + 1;
    }
  });
  if (!failure.empty()) run.Error(failure);
  return failure.empty();
}

void RunList(const CommandOptions& options, CommandRun& run) {
  const LetterTable& table = DialTable(options.dial);
  LetterTriples triples;
  // LoadTriples has already reported its failure, so returning is enough for Finish to give 2.
  if (options.pronounceable && !LoadTriples(options, run, triples)) return;
  run.ForEachText(options.operands, [&](std::string_view text, const std::string& where) {
    const NumberReading reading = ReadTelephoneNumber(text, table);
    if (reading.fault != NumberFault::None) {
      return run.Error(NumberFaultMessage(reading, text, where, options.dial));
    }
    Spellings spellings(reading.number, table, options.pronounceable ? &triples : nullptr);
    // Write's result is the only news of the output that ForEach gets within a number; ForEachText
    // looks at the output just between texts.
    spellings.ForEach([&](std::string_view lines, int) {
      run.ResultPrinted();
      return run.output.Write(lines);
    });
  });
}

void RunNumber(const CommandOptions& options, CommandRun& run) {
  const LetterTable& table = DialTable(options.dial);
  std::string digits;
  const auto work = [&](std::string_view text, const std::string& where) {
    digits.assign(text);
    for (char& c : digits) {
      // Characters that are not letters stay as typed, so below this test a negative digit can
      // only mean a letter that the dial lacks.
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      if (!letter) continue;
      const int digit = DigitOfLetter(table, c);
      // Leaves before anything is written, so a text with a lacking letter gives no partial line.
      if (digit < 0) return run.Error(LackingLetterMessage(static_cast<char>(c & ~0x20), where));
      c = static_cast<char>('0' + digit);
    }
    digits += '\n';
    run.ResultPrinted();
    run.output.Write(digits);
  };
  // Every line gives a line, blank ones too, so that lines keep their places.
  run.ForEachText(options.operands, work, false);
}

}  // namespace

bool IsCommand(std::string_view name) { return CommandNamed(name).has_value(); }

int RunCommand(const std::vector<std::string_view>& args, int in, int out, int err) {
  CommandRun run(in, out, err);
  // args may be empty, so args[0] is read only after that test.
  const std::optional<Command> named = args.empty() ? std::nullopt : CommandNamed(args[0]);
  if (!named) {
    run.Error("no such command (lexiphon --help names them)");
    return 2;
  }
  const Command command = *named;
  // A reader that goes away ends the output quietly, as an error of write,
  // not by the signal.
  std::signal(SIGPIPE, SIG_IGN);
  CommandOptions options;
  const std::vector<std::string_view> rest(args.begin() + 1, args.end());
  if (auto fault = ReadOptions(command, rest, options)) {
    run.Error(std::string(args[0]) + ": " + *fault + " (lexiphon " + std::string(args[0]) +
              " --help lists the options)");
    return 2;
  }
  if (options.help) {
    run.output.Write(CommandHelp(command));
    // Help counts as a result, which makes the status 0 unless writing it fails.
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
    case Command::Number:
      RunNumber(options, run);
      break;
  }
  return run.Finish();
}

}  // namespace lexiphon
