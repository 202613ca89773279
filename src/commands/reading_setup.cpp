#include "commands/reading_setup.h"

#include "engine/dictionaries.h"

namespace lexiphon {

bool PrepareReadings(const CommandOptions& options, CommandRun& run, ReadingSetup& setup) {
  setup.request.dial = options.dial;
  setup.request.most = options.most;
  setup.request.rules = {options.minLength, options.keep, options.names, options.offensive};
  setup.filter.AddOffensiveWords();
  if (!options.exclude.empty()) {
    const std::string failure = LoadExclusions(options.exclude, setup.filter);
    if (!failure.empty()) return run.Error(failure), false;
  }
  // Numbers given as operands are known before the dictionary is read, so
  // only the words that could cover one of them are kept; from the
  // standard input every word is.
  const bool someOnly = !options.operands.empty();
  for (std::string_view operand : options.operands) {
    const NumberInput input = ReadNumber(operand, setup.request);
    if (input.fault.empty()) AddWantedKeys(input.number, setup.request.rules, setup.wanted);
  }
  setup.index = std::make_unique<DictionaryIndex>(
      DialTable(options.dial), someOnly ? &setup.wanted : nullptr, &setup.filter);
  const DictionaryLoad load = LoadDictionary(options.dictionary, *setup.index);
  if (!load.note.empty()) run.Note(load.note);
  if (!load.error.empty()) return run.Error(load.error), false;
  return true;
}

}  // namespace lexiphon
