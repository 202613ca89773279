// What every answer is made from, built once at start and then only read,
// by all the workers at once: an index of the dictionary for each dial,
// each holding every word (names and offensive words marked, so that a
// request may take them or not), and the defaults of the requests.
#pragma once

#include <memory>
#include <string>

#include "engine/answers.h"
#include "lexicon/dictionary_index.h"
#include "lexicon/word_filter.h"
#include "serve/serve_options.h"

namespace lexiphon {

struct ServedWords {
  WordFilter filter;  // the offensive words marked, the user's left out
  std::unique_ptr<DictionaryIndex> classic, modern;
  WordsRequest defaults;

  const DictionaryIndex& IndexOf(Dial dial) const {
    return dial == Dial::Classic ? *classic : *modern;
  }
};

struct ServedWordsLoad {
  std::string error;  // why the server cannot start; empty when it can
  std::string note;   // a word to the user, the words read all the same
};
ServedWordsLoad LoadServedWords(const ServeOptions& options, ServedWords& words);

}  // namespace lexiphon
