/*
 * Groups dictionary words by the digits that dial them, so that one hash lookup gives every word
 * of a number. Lines become digit keys, are filtered by length and by the wanted KeySet if there
 * is one, and are stored in capitals back to back in one string. Finish then links entries of
 * equal key into sorted chains for WordsOf, which returns nothing before that. Both hash tables
 * probe linearly and need a power-of-two size with a free slot left.
 */
#include "lexicon/dictionary_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "lexicon/telephone_number.h"

namespace lexiphon {
namespace {

std::size_t Hash(DigitKey key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20);
}

}  // namespace

void KeySet::Add(DigitKey key) {
  // The digits from the last: a key is a number in bijective base 8.
  std::vector<int> digits;
  // Digits 2, 2, 8 make the keys 1, 9, 79, and 79 gives back 8, 2, 2. Without taking 1 off first,
  // a digit 9 would divide out wrongly.
  for (DigitKey rest = key; rest > 0; rest = (rest - 1) / 8)
    digits.push_back(static_cast<int>((rest - 1) % 8) + 2);
  if (digits.size() < 3) {
    hasShortKeys_ = true;
  } else {
    const std::size_t n = digits.size();
    // The first digit is last in the vector. Indices run from 0 for 2-2-2 to 511 for 9-9-9, as
    // MayStartWith computes them.
    starts_.set(((digits[n - 1] - 2) * 8 + (digits[n - 2] - 2)) * 8 + (digits[n - 3] - 2));
  }
  // At most half the slots fill, so a probe always ends: the 33rd key turns 64 slots into 128.
  // Kept keys are added anew because the mask changes their slots.
  if (2 * (count_ + 1) > slots_.size()) {
    std::vector<DigitKey> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : 2 * old.size(), 0);
    count_ = 0;
    for (DigitKey kept : old) {
      if (kept != 0) Add(kept);
    }
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == key) return;
    if (slots_[slot] == 0) {
      slots_[slot] = key;
      ++count_;
      return;
    }
  }
}

bool KeySet::Has(DigitKey key) const {
  if (slots_.empty()) return false;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = Hash(key) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == key) return true;
    if (slots_[slot] == 0) return false;
  }
}

DictionaryIndex::DictionaryIndex(const LetterTable& table, int minLength, const KeySet* wanted)
    : table_(table), minLength_(minLength), wanted_(wanted) {
  for (int byte = 0; byte < 256; ++byte) {
    digitOf_[byte] = static_cast<signed char>(DigitOfLetter(table_, static_cast<char>(byte)));
  }
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7FULL;

// The high bit of every byte of eight that is a line end, and no other.
std::uint64_t LineEnds(const char* at) {
  std::uint64_t bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  // The first byte in memory must be the lowest, since AddEntries takes the lowest set bit as the
  // earliest line end.
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  const std::uint64_t zeroes = bytes ^ (kOnes * '\n');
  // A line end is now a zero byte. Adding 0x7F to seven bits cannot carry into the next byte, so
  // just the zero bytes come out as 0x80.
  return ~(((zeroes & kLowSeven) + kLowSeven) | zeroes | kLowSeven);
}

}  // namespace

// The line ends are found eight bytes at a time, so that a line costs no
// guess about where it ends.
void DictionaryIndex::AddEntries(std::string_view lines) {
  const char* const base = lines.data();
  std::size_t start = 0, at = 0;
  for (; at + 8 <= lines.size(); at += 8) {
    for (std::uint64_t ends = LineEnds(base + at); ends != 0; ends &= ends - 1) {
      const std::size_t end = at + static_cast<std::size_t>(std::countr_zero(ends)) / 8;
      AddLine(base + start, end - start);
      start = end + 1;
    }
  }
  for (; at < lines.size(); ++at) {
    if (base[at] != '\n') continue;
    AddLine(base + start, at - start);
    start = at + 1;
  }
  // A call must hold whole lines: a rest without a line end is taken as a complete word.
  if (start < lines.size()) AddLine(base + start, lines.size() - start);
}

void DictionaryIndex::AddLine(const char* line, std::size_t length) {
  if (length > 0 && line[length - 1] == '\r') --length;
  if (length < static_cast<std::size_t>(minLength_) || length > kMostPlaces) return;
  if (wanted_ != nullptr && length >= 3) {
    const int first = digitOf_[static_cast<unsigned char>(line[0])];
    const int second = digitOf_[static_cast<unsigned char>(line[1])];
    const int third = digitOf_[static_cast<unsigned char>(line[2])];
    // The sign test comes first, because a -1 must not reach the bitset index.
    if ((first | second | third) < 0 || !wanted_->MayStartWith(first, second, third)) return;
  }
  DigitKey key = 0;
  int invalid = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const int digit = digitOf_[static_cast<unsigned char>(line[i])];
    // One -1 keeps the sign bit set to the end, so a single test after the loop rejects the line
    // and its meaningless key.
    invalid |= digit;
    key = ExtendKey(key, digit);
  }
  if (invalid >= 0) Add(std::string_view(line, length), key);
}

void DictionaryIndex::AddEntry(std::string_view line) {
  DigitKey key = 0;
  for (char c : line) {
    const int digit = DigitOfLetter(table_, c);
    if (digit < 0) return;
    key = ExtendKey(key, digit);
  }
  Add(line, key);
}

void DictionaryIndex::Add(std::string_view word, DigitKey key) {
  if (static_cast<int>(word.size()) < minLength_ || word.size() > kMostPlaces) return;
  if (wanted_ != nullptr && !wanted_->Has(key)) return;
  const auto offset = static_cast<std::uint32_t>(words_.size());
  words_.append(word);
  // Clearing bit 0x20 gives capitals because letters alone get this far: 'a' 0x61 becomes 'A'
  // 0x41.
  for (std::size_t i = offset; i < words_.size(); ++i)
    words_[i] = static_cast<char>(words_[i] & ~0x20);
  entries_.push_back({key, offset, static_cast<std::uint32_t>(word.size()), -1});
}

// Gives the slot that heads the key's chain, or the free one where it would start; heads_ must not
// be empty.
std::size_t DictionaryIndex::Slot(DigitKey key) const {
  const std::size_t mask = heads_.size() - 1;
  std::size_t slot = Hash(key) & mask;
  while (heads_[slot] >= 0 && entries_[heads_[slot]].key != key) slot = (slot + 1) & mask;
  return slot;
}

// Into its key's chain in alphabetical order; a word already there is left.
void DictionaryIndex::Insert(std::int32_t index) {
  Entry& entry = entries_[index];
  std::int32_t* link = &heads_[Slot(entry.key)];
  while (*link >= 0 && Word(entries_[*link]) < Word(entry)) link = &entries_[*link].next;
  if (*link >= 0 && Word(entries_[*link]) == Word(entry)) return;
  entry.next = *link;
  *link = index;
}

void DictionaryIndex::Finish() {
  // More than twice as many slots as entries, so Slot always meets a free one: 3 entries get 8.
  heads_.assign(std::bit_ceil(2 * entries_.size() + 2), -1);
  for (std::size_t i = 0; i < entries_.size(); ++i) Insert(static_cast<std::int32_t>(i));
}

// The views point into words_, so they hold while the index lives and no entry is added.
std::vector<std::string_view> DictionaryIndex::WordsOf(DigitKey key) const {
  std::vector<std::string_view> words;
  if (heads_.empty()) return words;
  for (std::int32_t at = heads_[Slot(key)]; at >= 0; at = entries_[at].next) {
    words.push_back(Word(entries_[at]));
  }
  return words;
}

}  // namespace lexiphon
