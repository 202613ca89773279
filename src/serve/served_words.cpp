/*
 * Prepares one word filter and an index for each dial, then fills both indexes with a single
 * LoadDictionary call. The filter is completed before the indexes are given its address.
 */
#include "serve/served_words.h"

#include "engine/dictionaries.h"

namespace lexiphon {

ServedWordsLoad LoadServedWords(const ServeOptions& options, ServedWords& words) {
  words.defaults = options.defaults;
  words.filter.AddOffensiveWords();
  if (!options.exclude.empty()) {
    std::string failure = LoadExclusions(options.exclude, words.filter);
    // Both index pointers are still null here, so IndexOf must not be called after this failure.
    if (!failure.empty()) return {std::move(failure), {}};
  }
  words.classic =
      std::make_unique<DictionaryIndex>(DialTable(Dial::Classic), nullptr, &words.filter);
  words.modern = std::make_unique<DictionaryIndex>(DialTable(Dial::Modern), nullptr, &words.filter);
  DictionaryIndex* const indexes[] = {words.classic.get(), words.modern.get()};
  const DictionaryLoad load = LoadDictionary(options.dictionary, indexes);
  return {load.error, load.note};
}

}  // namespace lexiphon
