#include "engine/dictionaries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/cores.h"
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

struct WordFile {
  std::string path;
  WordSource source;
};

DictionaryLoad ListScowl(const std::string& directory, std::vector<WordFile>& files) {
  for (const ScowlList& list : kScowlLists) {
    for (int sizeClass = 0; sizeClass < static_cast<int>(kSizeClasses.size()); ++sizeClass) {
      std::string path =
          directory + "/" + std::string(list.name) + "." + std::to_string(kSizeClasses[sizeClass]);
      if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT) continue;
      files.push_back({std::move(path), {sizeClass, list.kind, list.kind == WordKind::Word}});
    }
  }
  if (files.empty())
    return {"no scowl word lists in '" + Printable(directory) + "'", {}, directory};
  return {{}, {}, directory};
}

// The files of the dictionary that `path` names, or of the default one.
DictionaryLoad ListDictionary(const std::string& path, std::vector<WordFile>& files) {
  if (!path.empty()) {
    if (IsDirectory(path)) return ListScowl(path, files);
    files.push_back({path, {}});
    return {{}, {}, path};
  }
  const std::string scowl(kScowlDirectory);
  if (IsDirectory(scowl)) return ListScowl(scowl, files);
  const std::string plain(kPlainDictionary);
  files.push_back({plain, {}});
  return {{},
          "the words come from " + plain +
              ", all of one commonness: install the package scowl to rank them by it",
          plain};
}

DictionaryLoad Failed(DictionaryLoad load, const std::string& path, int error, bool asked) {
  load.error = asked ? Failure(path, error)
                     : "no dictionary: neither " + std::string(kScowlDirectory) + " nor " +
                           std::string(kPlainDictionary) +
                           " can be read (install the package scowl, or name a list with --dict "
                           "FILE)";
  load.note.clear();
  return load;
}

// A dictionary's lines for the words of numbers known before: most lines
// are turned away by how they start, so several threads sift pieces of the
// files at once, and the few lines left are indexed after, in order.
struct Piece {
  std::string_view lines;
  WordSource source;
  std::vector<std::string_view> taken;
  std::size_t passedOver = 0;
};

constexpr std::size_t kPieceBytes = 256 * 1024;
constexpr int kMostSifters = 8;

void AddPieces(std::string_view text, const WordSource& source, std::vector<Piece>& pieces) {
  while (!text.empty()) {
    std::size_t end = std::min(text.size(), kPieceBytes);
    if (end < text.size()) {
      const std::size_t newline = text.find('\n', end);
      end = newline == std::string_view::npos ? text.size() : newline + 1;
    }
    pieces.push_back({text.substr(0, end), source, {}, 0});
    text.remove_prefix(end);
  }
}

void SiftPieces(std::vector<Piece>& pieces, const DictionaryIndex& index) {
  std::atomic<std::size_t> next = 0;
  const auto sift = [&] {
    for (std::size_t at; (at = next++) < pieces.size();) {
      index.Candidates(pieces[at].lines, pieces[at].taken, pieces[at].passedOver);
    }
  };
  const int sifters = std::min({AvailableCores(), static_cast<int>(pieces.size()), kMostSifters});
  std::vector<std::thread> threads;
  for (int n = 1; n < sifters; ++n) {
    try {
      threads.emplace_back(sift);
    } catch (const std::system_error&) {
      break;  // a limit on threads or memory: fewer sift it all the same
    }
  }
  sift();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

DictionaryLoad ReadDictionary(const std::string& path, const DictionaryLines& lines,
                              const std::function<bool(const WordSource&)>& take) {
  std::vector<WordFile> files;
  DictionaryLoad load = ListDictionary(path, files);
  if (!load.error.empty()) return load;
  for (const WordFile& file : files) {
    if (take && !take(file.source)) continue;
    const int error =
        ReadWordFile(file.path, [&](std::string_view text) { lines(text, file.source); });
    if (error != 0)
      return Failed(std::move(load), file.path, error, !path.empty() || files.size() > 1);
  }
  return load;
}

DictionaryLoad LoadDictionary(const std::string& path, DictionaryIndex& index) {
  std::vector<WordFile> files;
  DictionaryLoad load = ListDictionary(path, files);
  std::vector<MappedWordFile> mapped;
  std::vector<Piece> pieces;
  for (const WordFile& file : files) {
    if (!load.error.empty()) break;
    MappedWordFile map;
    int error = index.Sifts() ? map.Map(file.path) : MappedWordFile::kNotMapped;
    if (error == 0) {
      AddPieces(map.text(), file.source, pieces);
      mapped.push_back(std::move(map));
      continue;
    }
    if (error == MappedWordFile::kNotMapped) {
      error = ReadWordFile(file.path,
                           [&](std::string_view text) { index.AddEntries(text, file.source); });
    }
    if (error != 0)
      load = Failed(std::move(load), file.path, error, !path.empty() || files.size() > 1);
  }
  if (load.error.empty()) {
    SiftPieces(pieces, index);
    for (const Piece& piece : pieces) {
      for (std::string_view line : piece.taken) index.AddEntry(line, piece.source);
      index.CountPassedOver(piece.passedOver);
    }
    if (index.linesRead() == 0)
      load.error = "the dictionary '" + Printable(load.read) + "' holds no words";
  }
  index.Finish();
  return load;
}

DictionaryLoad LoadDictionary(const std::string& path, std::span<DictionaryIndex* const> indexes) {
  DictionaryLoad load = ReadDictionary(path, [&](std::string_view text, const WordSource& source) {
    for (DictionaryIndex* index : indexes) index->AddEntries(text, source);
  });
  if (load.error.empty() && !indexes.empty() && indexes.front()->linesRead() == 0) {
    load.error = "the dictionary '" + Printable(load.read) + "' holds no words";
  }
  for (DictionaryIndex* index : indexes) index->Finish();
  return load;
}

std::string LoadExclusions(const std::string& path, WordFilter& filter) {
  const int error = ReadWordFile(
      path, [&](std::string_view text) { filter.AddWords(text, WordFilter::Mark::Excluded); });
  if (error == 0) return {};
  return "cannot read the words to exclude '" + Printable(path) + "': " + std::strerror(error);
}

}  // namespace lexiphon
