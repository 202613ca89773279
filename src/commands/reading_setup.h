// What `words` and `rank` set up before the first number: the request from
// the options, the words to leave out, and the dictionary's index.
#pragma once

#include <memory>

#include "commands/command_run.h"
#include "commands/options.h"
#include "engine/answers.h"
#include "lexicon/dictionary_index.h"
#include "lexicon/word_filter.h"

namespace lexiphon {

struct ReadingSetup {
  WordsRequest request;
  WordFilter filter;
  KeySet wanted;
  std::unique_ptr<DictionaryIndex> index;
};

// False after an error, which the run has reported.
bool PrepareReadings(const CommandOptions& options, CommandRun& run, ReadingSetup& setup);

}  // namespace lexiphon
