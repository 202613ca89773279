/*
 * Builds an index of the dictionary for the chosen dial, then prints the readings of each number.
 * Operands are read twice: first to collect the keys worth indexing, then to search and print. The
 * index is filled and finished before the first search, and a dictionary that cannot be read ends
 * the run before it.
 */
#include "commands/words_command.h"

#include <string>

#include "commands/command_texts.h"
#include "commands/dictionary_file.h"
#include "lexicon/dictionary_index.h"
#include "lexicon/letter_table.h"
#include "lexicon/readings.h"
#include "lexicon/telephone_number.h"

namespace lexiphon {
namespace {

// Numbers given as operands are known before the dictionary is read, so
// only the words that could cover one of them are kept; from the standard
// input every word is.
bool WantedKeys(const CommandOptions& options, const ReadingRules& rules, KeySet& keys) {
  if (options.operands.empty()) return false;
  const LetterTable& table = DialTable(options.dial);
  for (std::string_view operand : options.operands) {
    const NumberReading reading = ReadTelephoneNumber(operand, table);
    // A faulty operand is skipped without a message here; RunWords reads it again and reports it
    // in its turn.
    if (reading.fault == NumberFault::None) AddWantedKeys(reading.number, rules, keys);
  }
  return true;
}

}  // namespace

void RunWords(const CommandOptions& options, CommandRun& run) {
  const LetterTable& table = DialTable(options.dial);
  const ReadingRules rules{options.minLength, options.keep};
  KeySet wanted;
  const bool someOnly = WantedKeys(options, rules, wanted);
  // Null asks for every word. If all operands are faulty, the pointer is still set and the set
  // behind it is empty.
  DictionaryIndex index(table, options.minLength, someOnly ? &wanted : nullptr);
  const std::string failure =
      ReadDictionary(options.dictionary, [&](std::string_view lines) { index.AddEntries(lines); });
  if (!failure.empty()) return run.Error(failure);
  index.Finish();

  std::string line;
  run.ForEachText(options.operands, [&](std::string_view text, const std::string& where) {
    const NumberReading reading = ReadTelephoneNumber(text, table);
    if (reading.fault != NumberFault::None) {
      return run.Error(NumberFaultMessage(reading, text, where, options.dial));
    }
    if (run.Several()) {
      line.assign(reading.number.text);
      line += ":\n";
      if (!run.output.Write(line)) return;
    }
    FindReadings(reading.number, index, rules, options.most, [&](std::string_view found) {
      run.ResultPrinted();
      line.assign(found);
      line += '\n';
      // Tells FindReadings whether the output still takes lines.
      return run.output.Write(line);
    });
  });
}

}  // namespace lexiphon
