// A dictionary's words by the digits that spell them on a dial, built once
// per run: the digits of a word are one number (its key), and a lookup of a
// key gives its words in alphabetical order, each with how common it is.
#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/letter_table.h"
#include "lexicon/reading_costs.h"
#include "lexicon/telephone_number.h"
#include "lexicon/word_filter.h"

namespace lexiphon {

// Digits 2 to 9 in bijective base 8: every digit string of up to 20 digits
// has a key of its own, and the key of a longer one grows from its start.
using DigitKey = std::uint64_t;
inline DigitKey ExtendKey(DigitKey key, int digit) { return key * 8 + (digit - 1); }

// A set of keys: those worth indexing when the numbers are known first.
// It also knows how its keys of three digits and more start, which turns
// away almost every line of a dictionary before its whole key is made.
class KeySet {
 public:
  void Add(DigitKey key);
  bool Has(DigitKey key) const;
  // Whether a key of three digits could be these (2 to 9), and one of more
  // could start with the first four of them.
  bool MayBe(int first, int second, int third) const {
    return threes_.test(Start(first, second, third));
  }
  bool MayStartWith(int first, int second, int third, int fourth) const {
    return fours_.test(Start(first, second, third) * 8 + (fourth - 2));
  }
  // The same of a start's code: its four digits less 2, three bits each,
  // the first highest. A code of 4096 or more (a start that is no four
  // letters on the dial) is none of them.
  static constexpr std::uint32_t kStartCodes = 4096;
  bool HasStartCode(std::uint32_t code) const { return code < kStartCodes && fours_[code]; }

 private:
  static int Start(int first, int second, int third) {
    return ((first - 2) * 8 + (second - 2)) * 8 + (third - 2);
  }

  std::vector<DigitKey> slots_;  // 0 is free: no key is 0
  std::size_t count_ = 0;
  std::bitset<512> threes_;
  std::bitset<4096> fours_;
};

// Where a dictionary's lines come from: the class of their words, whether
// they are names (or brands, or abbreviations), and whether only the lines in
// lower case count (scowl's word lists, whose capitalised lines are names).
struct WordSource {
  int sizeClass = kPlainListClass;
  WordKind kind = WordKind::Word;
  bool lowerCaseOnly = false;
};

// One word of the index: its place in the index's text and what it costs.
struct IndexedWord {
  std::uint32_t offset;
  std::uint8_t length;
  std::uint8_t sizeClass;
  WordKind kind;
  bool offensive;

  int Cost() const { return WordCost(sizeClass, kind, length); }
};

class DictionaryIndex {
 public:
  // With `wanted`, only the words whose key it holds; with `filter`, the
  // words it excludes are left out and the offensive ones marked.
  explicit DictionaryIndex(const LetterTable& table, const KeySet* wanted = nullptr,
                           const WordFilter* filter = nullptr);

  // One line of the dictionary (a byte order mark is the file's, not the
  // line's: the file's reader takes it off). It counts when it is ASCII
  // letters only,
  // every one on the dial, case ignored. One-letter words are A and I, and
  // they and two-letter words count only from the commonest classes. The
  // same word twice counts once, with its cheapest cost.
  void AddEntry(std::string_view line, WordSource source);
  // Lines one after the other, each ended by '\n' (or "\r\n"), the last
  // perhaps not.
  void AddEntries(std::string_view lines, WordSource source);
  // The lines of `lines` that AddEntry would add as words (perhaps once
  // more, or to be left out by the filter), the others that hold anything
  // counted in passedOver (see linesRead). Safe to call from several
  // threads at once, for the lines to be added from one of them after.
  void Candidates(std::string_view lines, WordSource source, std::vector<std::string_view>& taken,
                  std::size_t& passedOver) const;
  void CountPassedOver(std::size_t lines) { linesRead_ += lines; }
  // Whether the index turns lines away by how they start (it has keys it
  // wants), so that sifting them in pieces first is worth it.
  bool Sifts() const { return wanted_ != nullptr; }
  // Makes the lookup; after it no entry is added.
  void Finish();

  // The words of a key, the cheapest first, those of one cost in
  // alphabetical order.
  std::span<const IndexedWord> WordsOf(DigitKey key) const;
  // A word's capitals.
  std::string_view Text(const IndexedWord& word) const {
    return std::string_view(text_).substr(word.offset, word.length);
  }
  std::size_t size() const { return words_.size(); }
  // The lines that held anything, words or not, wanted or not.
  std::size_t linesRead() const { return linesRead_; }

 private:
  // A line read: its word's capitals and key, when it is a word.
  struct Entry {
    char capitals[kMostPlaces];
    std::size_t length = 0;
    DigitKey key = 0;
    std::string_view word() const { return std::string_view(capitals, length); }
  };
  enum class LineIs { Blank, NoWord, Word };
  LineIs Read(const char* line, std::size_t length, WordSource source, Entry& entry) const;
  void AddLine(const char* line, std::size_t length, WordSource source);
  bool MayBeWanted(const char* line, std::size_t length) const;
  bool Unwanted(const char* line) const;
  template <class Take>
  void Sift(std::string_view lines, std::size_t& passedOver, Take&& take) const;
  void Add(std::string_view capitals, DigitKey key, WordSource source);
  std::size_t SlotOf(std::uint64_t hash, std::string_view capitals) const;
  void Grow();

  const LetterTable& table_;
  const KeySet* wanted_;
  const WordFilter* filter_;
  std::array<signed char, 256> digitOf_{};  // of every byte, -1 for no letter on the dial
  // Of every byte, its digit less 2, or kNoLetter: four of them, shifted
  // and added, make a line's start code (see KeySet::HasStartCode).
  static constexpr std::uint32_t kNoLetter = 1u << 20;
  std::array<std::uint32_t, 256> startDigit_{};
  std::string text_;                // every word's capitals, one after the other
  std::vector<IndexedWord> words_;  // sorted by key, then text, after Finish
  std::vector<DigitKey> keys_;      // the key of each word
  // Open addressing: while the index grows, by the hash of a word's text
  // (to find a word again); after Finish, by key, the first word of each
  // key. Each slot holds the word's place and the low half of the hash or
  // key, so that a probe rarely looks further; kFree is free.
  std::vector<std::uint64_t> slots_;
  std::size_t linesRead_ = 0;
  bool finished_ = false;
};

}  // namespace lexiphon
