#include "engine/dictionaries.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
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
// are turned away by how they start, and nearly all the others by their
// keys, so several threads sift pieces of the files at once, each read into
// a block of its own thread's; the few words left are indexed after, in
// order.
constexpr std::size_t kPieceBytes = 256 * 1024;
constexpr std::size_t kBlockBytes = 32 * 1024;
constexpr int kMostSifters = 8;

// What one thread reads into and keeps. Its room is made before the thread
// starts: a thread's first allocation (or free) makes it a malloc arena of
// its own, a mapping of 128 MiB, which costs more than its sifting.
struct Sifter {
  std::unique_ptr<char[]> block{new char[kBlockBytes]};
  std::vector<std::string_view> found;  // in the block
  std::string kept;                     // the lines found, one after the other
  std::vector<std::size_t> ends;        // where each of them ends in `kept`
  Sifter() {
    found.reserve(1024);
    kept.reserve(16 * 1024);
    ends.reserve(1024);
  }
};

struct Piece {
  const WordFilePieces* file = nullptr;
  std::size_t from = 0, to = 0;  // the file's offsets where its lines start
  WordSource source;
  const Sifter* by = nullptr;              // who kept its lines
  std::size_t firstLine = 0, endLine = 0;  // of the sifter's kept lines
  std::size_t passedOver = 0;
  int error = 0;
};

void AddPieces(const WordFilePieces& file, const WordSource& source, std::vector<Piece>& pieces) {
  for (std::size_t from = 0; from < file.size(); from += kPieceBytes) {
    Piece& piece = pieces.emplace_back();
    piece.file = &file;
    piece.from = from;
    piece.to = std::min(file.size(), from + kPieceBytes);
    piece.source = source;
  }
}

// What the callbacks of a piece's read need, behind one reference: a
// std::function of more would be allocated.
struct Sifting {
  Piece& piece;
  const DictionaryIndex& index;
  Sifter& sifter;
};

void SiftPiece(Piece& piece, const DictionaryIndex& index, Sifter& sifter) {
  Sifting sifting{piece, index, sifter};
  piece.by = &sifter;
  piece.firstLine = sifter.ends.size();
  piece.error = piece.file->ReadLines(
      piece.from, piece.to, std::span<char>(sifter.block.get(), kBlockBytes),
      [&sifting](std::string_view text) {
        auto& [piece, index, sifter] = sifting;
        sifter.found.clear();
        index.Candidates(text, piece.source, sifter.found, piece.passedOver);
        for (std::string_view line : sifter.found) {
          sifter.kept.append(line);
          sifter.ends.push_back(sifter.kept.size());
        }
      },
      [&piece](bool holdsAnything) { piece.passedOver += holdsAnything ? 1 : 0; });
  piece.endLine = sifter.ends.size();
}

struct SiftingThread {
  std::vector<Piece>* pieces;
  const DictionaryIndex* index;
  std::atomic<std::size_t>* next;
  Sifter sifter;
};

void* SiftInTurn(void* opaque) {
  auto& [pieces, index, next, sifter] = *static_cast<SiftingThread*>(opaque);
  for (std::size_t at; (at = (*next)++) < pieces->size();) SiftPiece((*pieces)[at], *index, sifter);
  return nullptr;
}

// The sifting threads' stacks, made at once: the C library maps each
// thread's stack and its guard page on its own, and gives its pages back
// when the thread ends (an madvise that interrupts every core the process
// has run on), which costs more than a thread's share of the sifting.
class Stacks {
 public:
  static constexpr std::size_t kBytes = 256 * 1024;  // the sifting needs a few KiB

  explicit Stacks(std::size_t count) : size_(count * kBytes) {
    if (count == 0) return;
    void* mapped = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapped == MAP_FAILED) return;
    base_ = static_cast<char*>(mapped);
    // A guard page below each: a stack that overflowed would fault there.
    for (std::size_t n = 0; n < count; ++n) ::mprotect(base_ + n * kBytes, kGuard, PROT_NONE);
  }
  ~Stacks() {
    if (base_ != nullptr) ::munmap(base_, size_);
  }
  Stacks(const Stacks&) = delete;
  Stacks& operator=(const Stacks&) = delete;

  // Has thread `n` use its stack; else it gets the library's.
  void Give(std::size_t n, pthread_attr_t& attributes) const {
    if (base_ == nullptr) return;
    ::pthread_attr_setstack(&attributes, base_ + n * kBytes + kGuard, kBytes - kGuard);
  }

 private:
  static constexpr std::size_t kGuard = 4096;
  std::size_t size_;
  char* base_ = nullptr;
};

// The cores a thread may start on: all but the caller's. A new thread
// would start on its creator's core and take it from the creator, who then
// waits to be moved before it can start the next or sift.
cpu_set_t OtherCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return cores;
  const int here = ::sched_getcpu();
  if (here >= 0 && here < CPU_SETSIZE && CPU_COUNT(&cores) > 1) CPU_CLR(here, &cores);
  return cores;
}

// POSIX threads, which allocate nothing of their own (a std::thread frees
// its state on the new thread).
void SiftPieces(std::vector<Piece>& pieces, const DictionaryIndex& index,
                std::vector<SiftingThread>& states) {
  const int sifters = std::min({AvailableCores(), static_cast<int>(pieces.size()), kMostSifters});
  std::atomic<std::size_t> next = 0;
  states.resize(static_cast<std::size_t>(std::max(sifters, 1)));
  for (SiftingThread& state : states) {
    state.pieces = &pieces;
    state.index = &index;
    state.next = &next;
  }
  const Stacks stacks(states.size() - 1);
  const cpu_set_t cores = OtherCores();
  std::vector<pthread_t> threads;
  threads.reserve(states.size());
  for (std::size_t n = 1; n < states.size(); ++n) {
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) break;
    stacks.Give(n - 1, attributes);
    if (CPU_COUNT(&cores) > 0) ::pthread_attr_setaffinity_np(&attributes, sizeof cores, &cores);
    pthread_t thread;
    // A limit on threads or memory: fewer sift it all the same.
    const bool started = ::pthread_create(&thread, &attributes, SiftInTurn, &states[n]) == 0;
    ::pthread_attr_destroy(&attributes);
    if (!started) break;
    threads.push_back(thread);
  }
  SiftInTurn(&states.front());
  for (pthread_t thread : threads) ::pthread_join(thread, nullptr);
}

// The lines of a file that is read whole on this thread: no pieces of it
// are sifted first (there are no numbers known before, or it is no
// regular file).
int ReadWhole(const std::string& path, const WordFilePieces& file, const WordSource& source,
              DictionaryIndex& index) {
  const auto lines = [&](std::string_view text) { index.AddEntries(text, source); };
  if (!file.open()) return ReadWordFile(path, lines);
  static thread_local const std::unique_ptr<char[]> block(new char[kBlockBytes]);
  return file.ReadLines(0, file.size(), std::span<char>(block.get(), kBlockBytes), lines,
                        [&](bool holdsAnything) { index.CountPassedOver(holdsAnything ? 1 : 0); });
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
  std::vector<WordFilePieces> open(files.size());
  std::vector<Piece> pieces;
  for (std::size_t n = 0; n < files.size() && load.error.empty(); ++n) {
    const WordFile& file = files[n];
    int error = open[n].Open(file.path);
    if (error == 0 && index.Sifts()) {
      AddPieces(open[n], file.source, pieces);
      continue;
    }
    if (error == 0 || error == WordFilePieces::kNotRegular)
      error = ReadWhole(file.path, open[n], file.source, index);
    if (error != 0)
      load = Failed(std::move(load), file.path, error, !path.empty() || files.size() > 1);
  }
  std::vector<SiftingThread> sifters;
  if (load.error.empty()) SiftPieces(pieces, index, sifters);
  for (const Piece& piece : pieces) {
    if (!load.error.empty()) break;
    if (piece.error != 0) {
      const std::string& failed = files[static_cast<std::size_t>(piece.file - open.data())].path;
      load = Failed(std::move(load), failed, piece.error, !path.empty() || files.size() > 1);
      break;
    }
    const Sifter& by = *piece.by;
    for (std::size_t line = piece.firstLine; line < piece.endLine; ++line) {
      const std::size_t start = line == 0 ? 0 : by.ends[line - 1];
      index.AddEntry(std::string_view(by.kept).substr(start, by.ends[line] - start), piece.source);
    }
    index.CountPassedOver(piece.passedOver);
  }
  if (load.error.empty() && index.linesRead() == 0)
    load.error = "the dictionary '" + Printable(load.read) + "' holds no words";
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
