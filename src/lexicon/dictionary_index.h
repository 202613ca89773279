// A dictionary's words by the digits that spell them on a dial, built once
// per run: the digits of a word are one number (its key), and a lookup of a
// key gives its words in alphabetical order.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/letter_table.h"

namespace lexiphon {

// Digits 2 to 9 in bijective base 8: every digit string of up to 20 digits
// has a key of its own, and the key of a longer one grows from its start.
using DigitKey = std::uint64_t;
inline DigitKey ExtendKey(DigitKey key, int digit) { return key * 8 + (digit - 1); }

// A set of keys: those worth indexing when the numbers are known first.
// It also knows the first three digits of its keys, which turn away almost
// every line of a dictionary before its whole key is made.
class KeySet {
 public:
  void Add(DigitKey key);
  bool Has(DigitKey key) const;
  // Whether a key could start with these three digits (2 to 9).
  bool MayStartWith(int first, int second, int third) const {
    return hasShortKeys_ || starts_.test(((first - 2) * 8 + (second - 2)) * 8 + (third - 2));
  }

 private:
  std::vector<DigitKey> slots_;  // 0 is free: no key is 0
  std::size_t count_ = 0;
  std::bitset<512> starts_;
  bool hasShortKeys_ = false;  // keys of one or two digits start with anything
};

class DictionaryIndex {
 public:
  // Words of minLength to 20 letters; with `wanted`, only those whose key it
  // holds.
  DictionaryIndex(const LetterTable& table, int minLength, const KeySet* wanted = nullptr);

  // One line of the dictionary. It counts when it is ASCII letters only,
  // every one on the dial, case ignored; the same word twice counts once.
  void AddEntry(std::string_view line);
  // Lines one after the other, each ended by '\n' (or "\r\n"), the last
  // perhaps not.
  void AddEntries(std::string_view lines);
  // Makes the lookup; after it no entry is added.
  void Finish();

  // The words of a key in alphabetical order, in capitals.
  std::vector<std::string_view> WordsOf(DigitKey key) const;
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    DigitKey key;
    std::uint32_t offset;
    std::uint32_t length;
    std::int32_t next;  // the next word of the same key, -1 at the end
  };
  std::string_view Word(const Entry& entry) const {
    return std::string_view(words_).substr(entry.offset, entry.length);
  }
  void Add(std::string_view word, DigitKey key);
  void AddLine(const char* line, std::size_t length);
  std::size_t Slot(DigitKey key) const;
  void Insert(std::int32_t entry);

  const LetterTable& table_;
  int minLength_;
  const KeySet* wanted_;
  std::array<signed char, 256> digitOf_{};  // of every byte, -1 for no letter on the dial
  std::string words_;                       // every word, one after the other
  std::vector<Entry> entries_;
  std::vector<std::int32_t> heads_;  // open addressing: first entry of a key, -1 free
};

}  // namespace lexiphon
