// The options of `lexiphon list`, `words`, `rank` and `number`, and their
// operands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/letter_table.h"

namespace lexiphon {

enum class Command { List, Words, Rank, Number };

struct CommandOptions {
  bool help = false;
  Dial dial = Dial::Modern;
  std::string dictionary;      // empty: the default (engine/dictionaries.h)
  std::string exclude;         // the user's words to leave out, empty for none
  bool pronounceable = false;  // list
  int most = 20;               // words: readings, rank: numbers; 0 with --all
  int keep = 0;
  int minLength = 1;
  bool names = true;
  bool offensive = false;
  bool scores = false;  // words
  int jobs = 0;         // 0: as many threads as the process may use
  std::vector<std::string_view> operands;
};

// Reads the arguments that follow the command's name. A usage error comes
// back as its message (without the program's name).
std::optional<std::string> ReadOptions(Command command, const std::vector<std::string_view>& args,
                                       CommandOptions& options);

}  // namespace lexiphon
