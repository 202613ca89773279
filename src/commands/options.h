// The options of `lexiphon list`, `words` and `number`, and their operands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/letter_table.h"

namespace lexiphon {

enum class Command { List, Words, Number };

inline constexpr std::string_view kDefaultDictionary = "/usr/share/dict/words";

struct CommandOptions {
  bool help = false;
  Dial dial = Dial::Classic;
  std::string dictionary{kDefaultDictionary};
  bool pronounceable = false;  // list
  int most = 20;               // words: --max, 0 with --all
  int keep = 0;                // words
  int minLength = 3;           // words
  std::vector<std::string_view> operands;
};

// Reads the arguments that follow the command's name. A usage error comes
// back as its message (without the program's name).
std::optional<std::string> ReadOptions(Command command, const std::vector<std::string_view>& args,
                                       CommandOptions& options);

}  // namespace lexiphon
