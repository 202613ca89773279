#include "lexicon/reading_tokens.h"

#include "lexicon/reading_costs.h"

namespace lexiphon::reading {

void Variants::Lower(bool firstKept, bool lastKept, bool hasWord, Value value) {
  for (Variant& kept : std::span(items_).first(count_)) {
    if (kept.firstKept == firstKept && kept.lastKept == lastKept && kept.hasWord == hasWord) {
      if (value < kept.value) kept.value = value;
      return;
    }
  }
  items_[count_++] = {value, firstKept, lastKept, hasWord};
}

void Tokens::Find(const TelephoneNumber& number, const DictionaryIndex& index,
                  const ReadingRules& rules) {
  number_ = &number;
  index_ = &index;
  rules_ = &rules;
  typedLetters_ = false;
  for (const NumberPlace& place : number.places) typedLetters_ |= place.IsTyped();
  if (typedLetters_) FindSegments();
  const int count = static_cast<int>(number.places.size());
  tokens_.clear();
  variants_.clear();
  joined_.clear();
  runs_.clear();
  firstOf_.assign(1, 0);
  runsOf_.assign(1, 0);
  for (int first = 0; first < count; ++first) {
    if (typedLetters_) {
      FindJoinedTokens(first);
    } else {
      FindRuns(first);
      FindKeptRuns(first);
    }
    firstOf_.push_back(static_cast<int>(tokens_.size()));
    runsOf_.push_back(static_cast<int>(runs_.size()));
  }
}

// Each place can be kept: a letter digit or a typed letter at a cost, 0
// and 1 and the places of --keep at none.
Value Tokens::KeptValue(int place) const {
  const bool costs = place >= rules_->keep && number_->places[place].IsLetterDigit();
  return (costs ? kKeptCost : 0) * kPieceScale + 1;
}

// From --keep on, each run of letter digits can be a word that spells it:
// words(end, the words of the run's key) for each, in the order of cost.
template <class Words>
void Tokens::ForEachRun(int first, Words&& words) const {
  const TelephoneNumber& number = *number_;
  const int count = static_cast<int>(number.places.size());
  if (first < rules_->keep) return;
  DigitKey key = 0;
  for (int end = first + 1; end <= count && number.places[end - 1].IsLetterDigit(); ++end) {
    key = ExtendKey(key, number.places[end - 1].digit);
    if (end - first >= rules_->minLength) words(end, index_->WordsOf(key));
  }
}

template <class Word>
void Tokens::ForEachWord(int first, Word&& word) const {
  ForEachRun(first, [&](int end, std::span<const IndexedWord> words) {
    for (const IndexedWord& found : words) {
      if (!LetsIn(found)) continue;
      const std::string_view text = index_->Text(found);
      if (FitsTypedLetters(text, first)) word(end, found.Cost() * kPieceScale + 1, text);
    }
  });
}

void Tokens::FindSegments() {
  const TelephoneNumber& number = *number_;
  const int count = static_cast<int>(number.places.size());
  segments_.clear();
  segmentsOf_.assign(1, 0);
  for (int first = 0; first < count; ++first) {
    const std::string_view typed =
        std::string_view(number.text).substr(number.places[first].offset, 1);
    segments_.push_back({first + 1, true, KeptValue(first), typed});
    ForEachWord(first, [&](int end, Value value, std::string_view text) {
      segments_.push_back({end, false, value, text});
    });
    segmentsOf_.push_back(static_cast<int>(segments_.size()));
  }
}

bool Tokens::FitsTypedLetters(std::string_view word, int first) const {
  if (!typedLetters_) return true;
  for (std::size_t k = 0; k < word.size(); ++k) {
    const char typed = number_->places[first + k].fixedLetter;
    if (typed != '\0' && typed != word[k]) return false;
  }
  return true;
}

void Tokens::Add(std::string_view text, int end, const Variants& values) {
  Token& token = tokens_.emplace_back();
  token.text = text;
  token.end = static_cast<std::uint16_t>(end);
  token.firstVariant = static_cast<std::uint32_t>(variants_.size());
  token.variantCount = static_cast<std::uint16_t>(values.list().size());
  variants_.insert(variants_.end(), values.list().begin(), values.list().end());
}

// Without typed letters nothing joins but kept places: the tokens are the
// words, and the runs of kept places up to the next separator.
bool Tokens::LetsIn(const IndexedWord& word) const {
  return (word.kind == WordKind::Word || rules_->names) && (!word.offensive || rules_->offensive);
}

std::uint32_t Tokens::NextWord(const WordRun& run, std::uint32_t at) const {
  while (at < run.words.size() && !LetsIn(run.words[at])) ++at;
  return at;
}

// Without typed letters a word joins nothing: the words of each key are a
// run, taken as they are found, cheapest first.
void Tokens::FindRuns(int first) {
  ForEachRun(first, [&](int end, std::span<const IndexedWord> words) {
    WordRun run;
    run.words = words;
    run.first = NextWord(run, 0);
    if (run.first == run.words.size()) return;
    run.end = static_cast<std::uint16_t>(end);
    run.least = run.words[run.first].Cost() * kPieceScale + 1;
    for (std::uint32_t at = static_cast<std::uint32_t>(run.words.size()); at-- > run.first;) {
      if (!LetsIn(run.words[at])) continue;
      run.most = run.words[at].Cost() * kPieceScale + 1;
      break;
    }
    runs_.push_back(run);
  });
}

// Kept places join: from each place, the runs of them up to the next
// separator.
void Tokens::FindKeptRuns(int first) {
  Value value = 1;  // one piece, however many places
  const std::size_t from = static_cast<std::size_t>(number_->places[first].offset);
  for (int end = first + 1;; ++end) {
    value += KeptValue(end - 1) - 1;
    Variants values;
    values.Lower(true, true, false, value);
    Add(std::string_view(number_->text).substr(from, number_->places[end - 1].offset + 1 - from),
        end, values);
    if (end == static_cast<int>(number_->places.size()) || Separated(end)) break;
  }
}

bool Tokens::BothTyped(int place) const {
  return number_->places[place - 1].IsTyped() && number_->places[place].IsTyped();
}

// A token ends where the text breaks: at the end, at a separator, or between
// two pieces that do not join; typed letters side by side always join.
bool Tokens::MayEnd(int place) const {
  return place == static_cast<int>(number_->places.size()) || Separated(place) || !BothTyped(place);
}

// The tokens from `first` where typed letters join words: pieces joined one
// after the other, each partial token kept by where it ends and its text, at
// its cheapest.
void Tokens::FindJoinedTokens(int first) {
  const int count = static_cast<int>(number_->places.size());
  open_.resize(count + 1);
  for (const Segment& segment : SegmentsAt(first)) {
    Variants values;
    values.Lower(segment.kept, segment.kept, !segment.kept, segment.value);
    Reach(segment.end, std::string(segment.text), values);
  }
  for (int end = first + 1; end <= count; ++end) {
    for (const Partial& partial : open_[end]) {
      if (MayEnd(end)) Add(joined_.emplace_back(partial.text), end, partial.values);
      if (end < count && !Separated(end)) Join(partial, end);
    }
    open_[end].clear();
  }
}

// Where two partial tokens have one text, they are one token: the text is
// what a reader sees.
void Tokens::Reach(int end, std::string text, const Variants& values) {
  for (Partial& partial : open_[end]) {
    if (partial.text == text) return partial.values.Merge(values);
  }
  open_[end].push_back({std::move(text), values});
}

// The pieces that join a partial token at `at`: a kept place after a kept
// place, or anything between two typed letters.
void Tokens::Join(const Partial& partial, int at) {
  const bool bothTyped = BothTyped(at);
  const std::span<const Segment> joining = bothTyped ? SegmentsAt(at) : SegmentsAt(at).first(1);
  for (const Segment& segment : joining) {
    Variants values;
    for (const Variant& variant : partial.values.list()) {
      if (!bothTyped && !variant.lastKept) continue;
      // A kept place after a kept place is the same piece.
      const Value joined = variant.value + segment.value - (variant.lastKept && segment.kept);
      values.Lower(variant.firstKept, segment.kept, variant.hasWord || !segment.kept, joined);
    }
    if (!values.empty()) Reach(segment.end, partial.text + std::string(segment.text), values);
  }
}

}  // namespace lexiphon::reading
