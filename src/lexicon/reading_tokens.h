// The tokens of a number's readings: what stands between two breaks of the
// printed text (a separator, or the '-' put between two pieces). A token is
// one word, or places kept, or typed letters joined to the words beside
// them; the search puts readings together token by token, so that the text
// of a partial reading starts the text of every reading that grows from it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/dictionary_index.h"
#include "lexicon/readings.h"
#include "lexicon/telephone_number.h"

namespace lexiphon::reading {

// A reading's cost and pieces as one number that orders them both: the cost
// first, then the fewest pieces (at most 20 of them).
using Value = std::int32_t;
constexpr Value kPieceScale = 32;
constexpr Value kNone = std::numeric_limits<Value>::max() / 4;  // no such reading

inline int CostOf(Value value) { return value / kPieceScale; }
inline int PiecesOf(Value value) { return value % kPieceScale; }

// One way to make a token's text, as it meets the tokens beside it: whether
// its first and its last piece are kept places (a kept place joins the kept
// places before it), and whether it holds a word (a reading needs one).
struct Variant {
  Value value;
  bool firstKept;
  bool lastKept;
  bool hasWord;
};

// The cheapest of each way, for those that can be made at all.
class Variants {
 public:
  void Lower(bool firstKept, bool lastKept, bool hasWord, Value value);
  void Merge(const Variants& other) {
    for (const Variant& variant : other.list()) {
      Lower(variant.firstKept, variant.lastKept, variant.hasWord, variant.value);
    }
  }
  std::span<const Variant> list() const { return std::span(items_).first(count_); }
  bool empty() const { return count_ == 0; }

 private:
  std::array<Variant, 8> items_;
  std::uint8_t count_ = 0;
};

struct Token {
  std::string_view text;
  std::uint32_t firstVariant = 0;  // its variants, in the tokens' list of them
  std::uint16_t variantCount = 0;
  std::uint16_t end = 0;  // the place after it
  Value promise = kNone;  // the best reading it can start, for the order of the walk
};

// The words of one key that may cover a run of places from a place on,
// the cheapest first: the search takes them one at a time, as far as they
// can still reach its window, and most are never looked at.
struct WordRun {
  std::span<const IndexedWord> words;
  std::uint32_t first = 0;  // the first word that the rules let in
  std::uint16_t end = 0;    // the place after the run
  Value least = kNone;      // the value of the cheapest word let in
  Value most = kNone;       // and of the dearest
  Value promise = kNone;    // the least it adds to a reading, from any state
};

class Tokens {
 public:
  // Finds the tokens of a number, reusing what an earlier number left.
  void Find(const TelephoneNumber& number, const DictionaryIndex& index, const ReadingRules& rules);

  int places() const { return static_cast<int>(firstOf_.size()) - 1; }
  // The word runs that start at a place (where no typed letters join them).
  std::span<WordRun> RunsAt(int place) {
    return std::span(runs_).subspan(runsOf_[place], runsOf_[place + 1] - runsOf_[place]);
  }
  std::span<const WordRun> RunsAt(int place) const {
    return std::span(runs_).subspan(runsOf_[place], runsOf_[place + 1] - runsOf_[place]);
  }
  // The next word of a run that the rules let in, from `at` on; the words'
  // count when there is none.
  std::uint32_t NextWord(const WordRun& run, std::uint32_t at) const;
  std::string_view Text(const IndexedWord& word) const { return index_->Text(word); }
  std::span<const Variant> VariantsOf(const Token& token) const {
    return std::span(variants_).subspan(token.firstVariant, token.variantCount);
  }
  // The tokens that start at a place.
  std::span<Token> At(int place) {
    return std::span(tokens_).subspan(firstOf_[place], firstOf_[place + 1] - firstOf_[place]);
  }
  std::span<const Token> At(int place) const {
    return std::span(tokens_).subspan(firstOf_[place], firstOf_[place + 1] - firstOf_[place]);
  }

 private:
  struct Segment {
    int end;
    bool kept;
    Value value;
    std::string_view text;
  };
  struct Partial {
    std::string text;
    Variants values;
  };

  Value KeptValue(int place) const;
  template <class Words>
  void ForEachRun(int first, Words&& words) const;
  template <class Word>
  void ForEachWord(int first, Word&& word) const;
  void FindSegments();
  std::span<const Segment> SegmentsAt(int place) const {
    return std::span(segments_).subspan(segmentsOf_[place],
                                        segmentsOf_[place + 1] - segmentsOf_[place]);
  }
  bool FitsTypedLetters(std::string_view word, int first) const;
  bool LetsIn(const IndexedWord& word) const;
  void FindRuns(int first);
  void FindKeptRuns(int first);
  void FindJoinedTokens(int first);
  void Reach(int end, std::string text, const Variants& values);
  void Join(const Partial& partial, int at);
  bool BothTyped(int place) const;  // the places before and at `place`
  bool Separated(int place) const { return !number_->SeparatorsBefore(place).empty(); }
  bool MayEnd(int place) const;
  void Add(std::string_view text, int end, const Variants& values);

  const TelephoneNumber* number_ = nullptr;
  const DictionaryIndex* index_ = nullptr;
  const ReadingRules* rules_ = nullptr;
  bool typedLetters_ = false;
  std::vector<Segment> segments_;  // by the place they start, the kept place first
  std::vector<int> segmentsOf_;
  std::vector<Token> tokens_;
  std::vector<Variant> variants_;
  std::vector<int> firstOf_;  // where the tokens of each place start
  std::vector<WordRun> runs_;
  std::vector<int> runsOf_;                 // where the runs of each place start
  std::vector<std::vector<Partial>> open_;  // partial joined tokens by where they end
  std::deque<std::string> joined_;          // the texts of joined tokens
};

}  // namespace lexiphon::reading
