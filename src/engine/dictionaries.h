// Where the words come from: Debian's scowl lists, whose files say how
// common each word is and whether it is a name; or a plain list, one word a
// line, all of one commonness.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "lexicon/dictionary_index.h"
#include "lexicon/word_filter.h"

namespace lexiphon {

inline constexpr std::string_view kScowlDirectory = "/usr/share/dict/scowl";
inline constexpr std::string_view kPlainDictionary = "/usr/share/dict/words";

struct DictionaryLoad {
  std::string error;  // why the words could not be read; empty when they were
  std::string note;   // a word to the user, the words read all the same
  std::string read;   // the file or directory read
};

// Calls lines(text, source) with the lines of each file of the dictionary:
// `path` names a directory in scowl's layout or a plain list; empty, the
// default: scowl's lists, else /usr/share/dict/words (with a note).
// With `take`, only the files of the sources it takes are read.
using DictionaryLines = std::function<void(std::string_view lines, const WordSource& source)>;
DictionaryLoad ReadDictionary(const std::string& path, const DictionaryLines& lines,
                              const std::function<bool(const WordSource&)>& take = {});

// The dictionary's words into the index (then finished); a dictionary
// without a single word is an error.
DictionaryLoad LoadDictionary(const std::string& path, DictionaryIndex& index);
// The same words into several indexes (one for each dial) in one reading.
DictionaryLoad LoadDictionary(const std::string& path, std::span<DictionaryIndex* const> indexes);

// The user's words to leave out, one a line (--exclude FILE); empty when
// they were read, else the message.
std::string LoadExclusions(const std::string& path, WordFilter& filter);

}  // namespace lexiphon
