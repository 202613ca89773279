// The tokens of a number's readings: what stands between two breaks of the
// printed text (a separator, or the '-' put between two pieces). A token is
// one word, or places kept, or typed letters joined to the words beside
// them; the search puts readings together token by token, so that the text
// of a partial reading starts the text of every reading that grows from it.
#pragma once

#include <array>
#include <cstdint>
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
using Value = std::int64_t;
constexpr Value kPieceScale = 32;
constexpr Value kNone = std::numeric_limits<Value>::max() / 4;  // no such reading

inline int CostOf(Value value) { return static_cast<int>(value / kPieceScale); }

// The cheapest way to make a token's text, for each way it can meet the
// tokens beside it: whether its first and its last piece are kept places
// (a kept place joins the kept places before it), and whether it holds a
// word (a reading needs one).
class Variants {
 public:
  Variants() { values_.fill(kNone); }
  Value At(bool firstKept, bool lastKept, bool hasWord) const {
    return values_[Index(firstKept, lastKept, hasWord)];
  }
  void Lower(bool firstKept, bool lastKept, bool hasWord, Value value) {
    Value& kept = values_[Index(firstKept, lastKept, hasWord)];
    if (value < kept) kept = value;
  }
  void Merge(const Variants& other) {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (other.values_[i] < values_[i]) values_[i] = other.values_[i];
    }
  }
  Value Best() const {
    Value best = kNone;
    for (Value value : values_) best = value < best ? value : best;
    return best;
  }

 private:
  static std::size_t Index(bool firstKept, bool lastKept, bool hasWord) {
    return (firstKept ? 4 : 0) + (lastKept ? 2 : 0) + (hasWord ? 1 : 0);
  }
  std::array<Value, 8> values_;
};

struct Token {
  std::uint32_t offset = 0;  // of its text in the tokens' text
  std::uint8_t length = 0;
  std::uint8_t end = 0;  // the place after it
  Variants values;
};

class Tokens {
 public:
  Tokens(const TelephoneNumber& number, const DictionaryIndex& index, const ReadingRules& rules);

  int places() const { return static_cast<int>(byPlace_.size()) - 1; }
  // The tokens that start at a place.
  std::span<Token> At(int place) { return byPlace_[place]; }
  std::span<const Token> At(int place) const { return byPlace_[place]; }
  std::string_view Text(const Token& token) const {
    return std::string_view(text_).substr(token.offset, token.length);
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

  void FindSegments(const DictionaryIndex& index, const ReadingRules& rules);
  bool FitsTypedLetters(std::string_view word, int first) const;
  void FindTokens(int first);
  void Reach(std::vector<std::vector<Partial>>& open, int end, std::string text,
             const Variants& values);
  void Join(std::vector<std::vector<Partial>>& open, const Partial& partial, int at);
  bool BothTyped(int place) const;  // the places before and at `place`
  bool MayEnd(int place) const;

  const TelephoneNumber& number_;
  bool typedLetters_ = false;
  std::vector<std::vector<Segment>> segments_;  // by the place they start
  std::vector<std::vector<Token>> byPlace_;
  std::string text_;
};

}  // namespace lexiphon::reading
