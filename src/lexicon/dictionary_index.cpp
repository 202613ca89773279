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
    : table_(table), minLength_(minLength), wanted_(wanted) {}

// One pass over the bytes: each line's key grows letter by letter, and a
// line is given up at its first byte that is no letter on the dial.
void DictionaryIndex::AddEntries(std::string_view lines) {
  std::array<signed char, 256> digitOf;
  for (int byte = 0; byte < 256; ++byte) {
    digitOf[byte] = static_cast<signed char>(DigitOfLetter(table_, static_cast<char>(byte)));
  }
  const char* const end = lines.data() + lines.size();
  for (const char* line = lines.data(); line < end;) {
    DigitKey key = 0;
    const char* at = line;
    for (; at < end; ++at) {
      const int digit = digitOf[static_cast<unsigned char>(*at)];
      if (digit < 0) break;
      key = ExtendKey(key, digit);
    }
    const std::size_t length = static_cast<std::size_t>(at - line);
    if (at < end && *at == '\r' && (at + 1 == end || at[1] == '\n')) ++at;
    if (at == end || *at == '\n') {
      Add(std::string_view(line, length), key);
      line = at + 1;
      continue;
    }
    const void* next = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    line = next ? static_cast<const char*>(next) + 1 : end;
  }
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
  for (char c : word) words_ += static_cast<char>(c & ~0x20);
  entries_.push_back({key, offset, static_cast<std::uint32_t>(word.size()), -1});
}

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
  heads_.assign(std::bit_ceil(2 * entries_.size() + 2), -1);
  for (std::size_t i = 0; i < entries_.size(); ++i) Insert(static_cast<std::int32_t>(i));
}

std::vector<std::string_view> DictionaryIndex::WordsOf(DigitKey key) const {
  std::vector<std::string_view> words;
  if (heads_.empty()) return words;
  for (std::int32_t at = heads_[Slot(key)]; at >= 0; at = entries_[at].next) {
    words.push_back(Word(entries_[at]));
  }
  return words;
}

}  // namespace lexiphon
