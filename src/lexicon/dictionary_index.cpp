#include "lexicon/dictionary_index.h"

#include <algorithm>
#include <bit>

#include "lexicon/line_ends.h"
#include "lexicon/telephone_number.h"

namespace lexiphon {
namespace {

constexpr std::uint64_t kFree = ~0ull;

std::size_t Hash(DigitKey key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20);
}

// While the index grows, words are found again by their text: a key may
// have tens of thousands of words (of A, B and C alone), which would all
// crowd one place of a table by key.
std::uint64_t WordHash(std::string_view capitals) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  for (char c : capitals) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return hash;
}

// A slot: the word's place above, the low half of its key (or hash) below.
std::uint64_t Slot(std::uint32_t at, DigitKey key) {
  return static_cast<std::uint64_t>(at) << 32 | static_cast<std::uint32_t>(key);
}
std::uint32_t PlaceIn(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }
bool MayHold(std::uint64_t slot, DigitKey key) {
  return static_cast<std::uint32_t>(slot) == static_cast<std::uint32_t>(key);
}

}  // namespace

void KeySet::Add(DigitKey key) {
  // The digits from the last: a key is a number in bijective base 8.
  std::vector<int> digits;
  for (DigitKey rest = key; rest > 0; rest = (rest - 1) / 8)
    digits.push_back(static_cast<int>((rest - 1) % 8) + 2);
  const std::size_t n = digits.size();
  if (n == 3) threes_.set(Start(digits[2], digits[1], digits[0]));
  if (n >= 4)
    fours_.set(Start(digits[n - 1], digits[n - 2], digits[n - 3]) * 8 + (digits[n - 4] - 2));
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
    startDigit_[byte] =
        digitOf_[byte] < 0 ? kNoLetter : static_cast<std::uint32_t>(digitOf_[byte] - 2);
  }
}

namespace {

bool IsTrailingBlank(char c) { return c == '\r' || c == ' ' || c == '\t'; }

}  // namespace

// Most lines of a dictionary are turned away by their first four bytes
// alone, before anything else of them is looked at. A line such as "cat\r"
// is no four letters: the whole line says what it is.
inline bool DictionaryIndex::Unwanted(const char* line) const {
  const std::uint32_t code = startDigit_[static_cast<unsigned char>(line[0])] << 9 |
                             startDigit_[static_cast<unsigned char>(line[1])] << 6 |
                             startDigit_[static_cast<unsigned char>(line[2])] << 3 |
                             startDigit_[static_cast<unsigned char>(line[3])];
  return code < KeySet::kStartCodes && !wanted_->HasStartCode(code);
}

// The lines that the index may take, and a count of the others. Nearly
// every line is turned away by its first four letters, so that judgement
// is made without a branch that could go either way.
template <class Take>
void DictionaryIndex::Sift(std::string_view lines, std::size_t& passedOver, Take&& take) const {
  if (wanted_ == nullptr) return ForEachLine(lines, take);
  std::size_t unwanted = 0;
  ForEachLine(lines, [&](const char* line, std::size_t length) {
    if (length >= 4 && Unwanted(line)) return ++unwanted, void();
    take(line, length);
  });
  passedOver += unwanted;
}

void DictionaryIndex::AddEntries(std::string_view lines, WordSource source) {
  Sift(lines, linesRead_,
       [&](const char* line, std::size_t length) { AddLine(line, length, source); });
}

void DictionaryIndex::Candidates(std::string_view lines, WordSource source,
                                 std::vector<std::string_view>& taken,
                                 std::size_t& passedOver) const {
  Entry entry;
  Sift(lines, passedOver, [&](const char* line, std::size_t length) {
    const LineIs is = Read(line, length, source, entry);
    if (is == LineIs::Word) taken.emplace_back(line, length);
    passedOver += is == LineIs::NoWord ? 1 : 0;
  });
}

void DictionaryIndex::AddEntry(std::string_view line, WordSource source) {
  AddLine(line.data(), line.size(), source);
}

bool DictionaryIndex::MayBeWanted(const char* line, std::size_t length) const {
  const int first = digitOf_[static_cast<unsigned char>(line[0])];
  const int second = digitOf_[static_cast<unsigned char>(line[1])];
  const int third = digitOf_[static_cast<unsigned char>(line[2])];
  if ((first | second | third) < 0) return false;
  if (length == 3) return wanted_->MayBe(first, second, third);
  const int fourth = digitOf_[static_cast<unsigned char>(line[3])];
  return fourth >= 0 && wanted_->MayStartWith(first, second, third, fourth);
}

DictionaryIndex::LineIs DictionaryIndex::Read(const char* line, std::size_t length,
                                              WordSource source, Entry& entry) const {
  while (length > 0 && IsTrailingBlank(line[length - 1])) --length;
  if (length == 0) return LineIs::Blank;
  if (length > kMostPlaces) return LineIs::NoWord;
  if (length <= 2 && source.sizeClass > kCommonestShortClass) return LineIs::NoWord;
  if (wanted_ != nullptr && length >= 3 && !MayBeWanted(line, length)) return LineIs::NoWord;
  DigitKey key = 0;
  int invalid = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = line[i];
    const int digit = digitOf_[static_cast<unsigned char>(c)];
    invalid |= digit;
    if (source.lowerCaseOnly) invalid |= c < 'a' ? -1 : 0;
    key = ExtendKey(key, digit);
    entry.capitals[i] = static_cast<char>(c & ~0x20);
  }
  if (invalid < 0) return LineIs::NoWord;
  entry.length = length;
  entry.key = key;
  const std::string_view word = entry.word();
  if (length == 1 && word != "A" && word != "I") return LineIs::NoWord;
  if (wanted_ != nullptr && !wanted_->Has(key)) return LineIs::NoWord;
  return LineIs::Word;
}

void DictionaryIndex::AddLine(const char* line, std::size_t length, WordSource source) {
  Entry entry;
  const LineIs is = Read(line, length, source, entry);
  if (is == LineIs::Blank) return;
  ++linesRead_;
  if (is == LineIs::Word) Add(entry.word(), entry.key, source);
}

std::size_t DictionaryIndex::SlotOf(std::uint64_t hash, std::string_view capitals) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = Hash(hash) & mask;
  for (; slots_[slot] != kFree; slot = (slot + 1) & mask) {
    if (MayHold(slots_[slot], hash) && Text(words_[PlaceIn(slots_[slot])]) == capitals) break;
  }
  return slot;
}

void DictionaryIndex::Grow() {
  slots_.assign(slots_.empty() ? 1024 : 2 * slots_.size(), kFree);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint32_t at = 0; at < words_.size(); ++at) {
    const std::uint64_t hash = WordHash(Text(words_[at]));
    std::size_t slot = Hash(hash) & mask;
    while (slots_[slot] != kFree) slot = (slot + 1) & mask;
    slots_[slot] = Slot(at, hash);
  }
}

// A word seen before keeps the cheaper of its two costs, so the index holds
// each word once however often the dictionary repeats it.
void DictionaryIndex::Add(std::string_view capitals, DigitKey key, WordSource source) {
  if (2 * (words_.size() + 1) > slots_.size()) Grow();
  const std::uint64_t hash = WordHash(capitals);
  const std::size_t slot = SlotOf(hash, capitals);
  const IndexedWord candidate{0, static_cast<std::uint8_t>(capitals.size()),
                              static_cast<std::uint8_t>(source.sizeClass), source.kind, false};
  if (slots_[slot] != kFree) {
    IndexedWord& known = words_[PlaceIn(slots_[slot])];
    if (candidate.Cost() < known.Cost()) {
      known.sizeClass = candidate.sizeClass;
      known.kind = candidate.kind;
    }
    return;
  }
  const WordFilter::Mark mark = filter_ ? filter_->MarkOf(capitals) : WordFilter::Mark::None;
  if (mark == WordFilter::Mark::Excluded) return;
  slots_[slot] = Slot(static_cast<std::uint32_t>(words_.size()), hash);
  IndexedWord& word = words_.emplace_back(candidate);
  word.offset = static_cast<std::uint32_t>(text_.size());
  word.offensive = mark == WordFilter::Mark::Offensive;
  text_.append(capitals);
  keys_.push_back(key);
}

void DictionaryIndex::Finish() {
  // By key, then by cost and text within a key: the keys in one contiguous
  // sort, the few words that share a key after it.
  struct Keyed {
    DigitKey key;
    std::uint32_t at;
  };
  std::vector<Keyed> order(words_.size());
  for (std::uint32_t at = 0; at < words_.size(); ++at) order[at] = {keys_[at], at};
  std::sort(order.begin(), order.end(),
            [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  for (std::size_t first = 0; first < order.size();) {
    std::size_t end = first + 1;
    while (end < order.size() && order[end].key == order[first].key) ++end;
    if (end - first > 1) {
      std::sort(order.begin() + first, order.begin() + end, [&](const Keyed& a, const Keyed& b) {
        const IndexedWord &one = words_[a.at], &other = words_[b.at];
        if (one.Cost() != other.Cost()) return one.Cost() < other.Cost();
        return Text(one) < Text(other);
      });
    }
    first = end;
  }
  std::vector<IndexedWord> words(words_.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    words[i] = words_[order[i].at];
    keys_[i] = order[i].key;
  }
  words_ = std::move(words);
  // The first word of each key, by key alone now.
  slots_.assign(std::bit_ceil(2 * words_.size() + 2), kFree);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint32_t at = 0; at < words_.size(); ++at) {
    if (at > 0 && keys_[at] == keys_[at - 1]) continue;
    std::size_t slot = Hash(keys_[at]) & mask;
    while (slots_[slot] != kFree) slot = (slot + 1) & mask;
    slots_[slot] = Slot(at, keys_[at]);
  }
  finished_ = true;
}

std::span<const IndexedWord> DictionaryIndex::WordsOf(DigitKey key) const {
  if (!finished_) return {};
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = Hash(key) & mask; slots_[slot] != kFree; slot = (slot + 1) & mask) {
    if (!MayHold(slots_[slot], key)) continue;
    const std::uint32_t first = PlaceIn(slots_[slot]);
    if (keys_[first] != key) continue;
    std::uint32_t end = first + 1;
    while (end < keys_.size() && keys_[end] == key) ++end;
    return std::span<const IndexedWord>(words_).subspan(first, end - first);
  }
  return {};
}

}  // namespace lexiphon
