#include "engine/dictionaries.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "engine/dictionary_file.h"
#include "engine/shown_text.h"
#include "lexicon/reading_costs.h"

namespace lexiphon {
namespace {

// scowl's lists that hold English words of every spelling and American
// ones: the plain words (in lower case; the capitalised lines there are
// names) and the names, brands and abbreviations.
struct ScowlList {
  std::string_view name;
  WordKind kind;
};
constexpr std::array<ScowlList, 8> kScowlLists = {{
    {"english-words", WordKind::Word},
    {"american-words", WordKind::Word},
    {"english-upper", WordKind::Name},
    {"american-upper", WordKind::Name},
    {"english-proper-names", WordKind::Name},
    {"american-proper-names", WordKind::Name},
    {"english-abbreviations", WordKind::Abbreviation},
    {"american-abbreviations", WordKind::Abbreviation},
}};

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string Failure(const std::string& path, int error) {
  return "cannot read the dictionary '" + Printable(path) + "': " + std::strerror(error) +
         " (name one with --dict FILE or DIRECTORY)";
}

DictionaryLoad ReadScowl(const std::string& directory, const DictionaryLines& lines) {
  int found = 0;
  for (const ScowlList& list : kScowlLists) {
    for (int sizeClass = 0; sizeClass < static_cast<int>(kSizeClasses.size()); ++sizeClass) {
      const std::string path =
          directory + "/" + std::string(list.name) + "." + std::to_string(kSizeClasses[sizeClass]);
      const WordSource source{sizeClass, list.kind, list.kind == WordKind::Word};
      const int error = ReadWordFile(path, [&](std::string_view text) { lines(text, source); });
      if (error == ENOENT) continue;
      if (error != 0) return {Failure(path, error), {}, directory};
      ++found;
    }
  }
  if (found == 0) return {"no scowl word lists in '" + Printable(directory) + "'", {}, directory};
  return {{}, {}, directory};
}

DictionaryLoad ReadPlain(const std::string& path, const DictionaryLines& lines) {
  const WordSource source;
  const int error = ReadWordFile(path, [&](std::string_view text) { lines(text, source); });
  if (error != 0) return {Failure(path, error), {}, path};
  return {{}, {}, path};
}

}  // namespace

DictionaryLoad ReadDictionary(const std::string& path, const DictionaryLines& lines) {
  if (!path.empty()) return IsDirectory(path) ? ReadScowl(path, lines) : ReadPlain(path, lines);
  const std::string scowl(kScowlDirectory);
  if (IsDirectory(scowl)) return ReadScowl(scowl, lines);
  DictionaryLoad load = ReadPlain(std::string(kPlainDictionary), lines);
  if (!load.error.empty()) {
    load.error = "no dictionary: neither " + scowl + " nor " + std::string(kPlainDictionary) +
                 " can be read (install the package scowl, or name a list with --dict FILE)";
    return load;
  }
  load.note = "the words come from " + std::string(kPlainDictionary) +
              ", all of one commonness: install the package scowl to rank them by it";
  return load;
}

DictionaryLoad LoadDictionary(const std::string& path, DictionaryIndex& index) {
  DictionaryLoad load = ReadDictionary(path, [&](std::string_view text, const WordSource& source) {
    index.AddEntries(text, source);
  });
  if (load.error.empty() && index.linesRead() == 0) {
    load.error = "the dictionary '" + Printable(load.read) + "' holds no words";
  }
  index.Finish();
  return load;
}

std::string LoadExclusions(const std::string& path, WordFilter& filter) {
  const int error = ReadWordFile(
      path, [&](std::string_view text) { filter.AddWords(text, WordFilter::Mark::Excluded); });
  if (error == 0) return {};
  return "cannot read the words to exclude '" + Printable(path) + "': " + std::strerror(error);
}

}  // namespace lexiphon
