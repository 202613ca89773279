#include "lexicon/dictionary_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

#include "lexicon/telephone_number.h"

namespace lexiphon {
namespace {

constexpr std::uint32_t kFree = ~0u;

std::size_t Hash(DigitKey key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20);
}

}  // namespace

void KeySet::Add(DigitKey key) {
  // The digits from the last: a key is a number in bijective base 8.
  std::vector<int> digits;
  for (DigitKey rest = key; rest > 0; rest = (rest - 1) / 8)
    digits.push_back(static_cast<int>((rest - 1) % 8) + 2);
  if (digits.size() < 3) {
    hasShortKeys_ = true;
  } else {
    const std::size_t n = digits.size();
    starts_.set(((digits[n - 1] - 2) * 8 + (digits[n - 2] - 2)) * 8 + (digits[n - 3] - 2));
  }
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

DictionaryIndex::DictionaryIndex(const LetterTable& table, const KeySet* wanted,
                                 const WordFilter* filter)
    : table_(table),
      wanted_(wanted),
      filter_(filter != nullptr && !filter->empty() ? filter : nullptr) {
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
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  const std::uint64_t zeroes = bytes ^ (kOnes * '\n');
  return ~(((zeroes & kLowSeven) + kLowSeven) | zeroes | kLowSeven);
}

bool IsTrailingBlank(char c) { return c == '\r' || c == ' ' || c == '\t'; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// The line ends are found eight bytes at a time, so that a line costs no
// guess about where it ends.
void DictionaryIndex::AddEntries(std::string_view lines, WordSource source) {
  const char* const base = lines.data();
  std::size_t start = 0, at = 0;
  for (; at + 8 <= lines.size(); at += 8) {
    for (std::uint64_t ends = LineEnds(base + at); ends != 0; ends &= ends - 1) {
      const std::size_t end = at + static_cast<std::size_t>(std::countr_zero(ends)) / 8;
      AddLine(base + start, end - start, source);
      start = end + 1;
    }
  }
  for (; at < lines.size(); ++at) {
    if (base[at] != '\n') continue;
    AddLine(base + start, at - start, source);
    start = at + 1;
  }
  if (start < lines.size()) AddLine(base + start, lines.size() - start, source);
}

void DictionaryIndex::AddEntry(std::string_view line, WordSource source) {
  AddLine(line.data(), line.size(), source);
}

void DictionaryIndex::AddLine(const char* line, std::size_t length, WordSource source) {
  while (length > 0 && IsTrailingBlank(line[length - 1])) --length;
  if (length >= kByteOrderMark.size() && std::string_view(line, 3) == kByteOrderMark) {
    line += kByteOrderMark.size();
    length -= kByteOrderMark.size();
  }
  if (length == 0) return;
  ++linesRead_;
  if (length > kMostPlaces) return;
  if (length <= 2 && source.sizeClass > kCommonestShortClass) return;
  if (wanted_ != nullptr && length >= 3) {
    const int first = digitOf_[static_cast<unsigned char>(line[0])];
    const int second = digitOf_[static_cast<unsigned char>(line[1])];
    const int third = digitOf_[static_cast<unsigned char>(line[2])];
    if ((first | second | third) < 0 || !wanted_->MayStartWith(first, second, third)) return;
  }
  DigitKey key = 0;
  int invalid = 0;
  char capitals[kMostPlaces];
  for (std::size_t i = 0; i < length; ++i) {
    const char c = line[i];
    const int digit = digitOf_[static_cast<unsigned char>(c)];
    invalid |= digit;
    if (source.lowerCaseOnly) invalid |= c < 'a' ? -1 : 0;
    key = ExtendKey(key, digit);
    capitals[i] = static_cast<char>(c & ~0x20);
  }
  if (invalid < 0) return;
  const std::string_view word(capitals, length);
  if (length == 1 && word != "A" && word != "I") return;
  if (wanted_ != nullptr && !wanted_->Has(key)) return;
  Add(word, key, source);
}

std::size_t DictionaryIndex::SlotOf(DigitKey key, std::string_view capitals) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = Hash(key) & mask;
  for (; slots_[slot] != kFree; slot = (slot + 1) & mask) {
    const std::uint32_t at = slots_[slot];
    if (keys_[at] == key && Text(words_[at]) == capitals) break;
  }
  return slot;
}

void DictionaryIndex::Grow() {
  slots_.assign(slots_.empty() ? 1024 : 2 * slots_.size(), kFree);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint32_t at = 0; at < words_.size(); ++at) {
    std::size_t slot = Hash(keys_[at]) & mask;
    while (slots_[slot] != kFree) slot = (slot + 1) & mask;
    slots_[slot] = at;
  }
}

// A word seen before keeps the cheaper of its two costs, so the index holds
// each word once however often the dictionary repeats it.
void DictionaryIndex::Add(std::string_view capitals, DigitKey key, WordSource source) {
  if (2 * (words_.size() + 1) > slots_.size()) Grow();
  const std::size_t slot = SlotOf(key, capitals);
  const IndexedWord candidate{0, static_cast<std::uint8_t>(capitals.size()),
                              static_cast<std::uint8_t>(source.sizeClass), source.kind, false};
  if (slots_[slot] != kFree) {
    IndexedWord& known = words_[slots_[slot]];
    if (candidate.Cost() < known.Cost()) {
      known.sizeClass = candidate.sizeClass;
      known.kind = candidate.kind;
    }
    return;
  }
  const WordFilter::Mark mark = filter_ ? filter_->MarkOf(capitals) : WordFilter::Mark::None;
  if (mark == WordFilter::Mark::Excluded) return;
  slots_[slot] = static_cast<std::uint32_t>(words_.size());
  IndexedWord& word = words_.emplace_back(candidate);
  word.offset = static_cast<std::uint32_t>(text_.size());
  word.offensive = mark == WordFilter::Mark::Offensive;
  text_.append(capitals);
  keys_.push_back(key);
}

void DictionaryIndex::Finish() {
  std::vector<std::uint32_t> order(words_.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (keys_[a] != keys_[b]) return keys_[a] < keys_[b];
    return Text(words_[a]) < Text(words_[b]);
  });
  std::vector<IndexedWord> words(words_.size());
  std::vector<DigitKey> keys(keys_.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    words[i] = words_[order[i]];
    keys[i] = keys_[order[i]];
  }
  words_ = std::move(words);
  keys_ = std::move(keys);
  // The first word of each key, by key alone now.
  slots_.assign(std::bit_ceil(2 * words_.size() + 2), kFree);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint32_t at = 0; at < words_.size(); ++at) {
    if (at > 0 && keys_[at] == keys_[at - 1]) continue;
    std::size_t slot = Hash(keys_[at]) & mask;
    while (slots_[slot] != kFree) slot = (slot + 1) & mask;
    slots_[slot] = at;
  }
  finished_ = true;
}

std::span<const IndexedWord> DictionaryIndex::WordsOf(DigitKey key) const {
  if (!finished_) return {};
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = Hash(key) & mask; slots_[slot] != kFree; slot = (slot + 1) & mask) {
    const std::uint32_t first = slots_[slot];
    if (keys_[first] != key) continue;
    std::uint32_t end = first + 1;
    while (end < keys_.size() && keys_[end] == key) ++end;
    return std::span<const IndexedWord>(words_).subspan(first, end - first);
  }
  return {};
}

}  // namespace lexiphon
