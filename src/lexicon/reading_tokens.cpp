#include "lexicon/reading_tokens.h"

#include "lexicon/reading_costs.h"

namespace lexiphon::reading {

Tokens::Tokens(const TelephoneNumber& number, const DictionaryIndex& index,
               const ReadingRules& rules)
    : number_(number) {
  for (const NumberPlace& place : number.places) typedLetters_ |= place.IsTyped();
  FindSegments(index, rules);
  byPlace_.resize(number.places.size() + 1);
  for (int first = 0; first < places(); ++first) FindTokens(first);
}

// Each place can be kept (a letter digit or a typed letter at a cost, 0 and
// 1 and the places of --keep at none), and from --keep on each run of letter
// digits can be a word that spells it.
void Tokens::FindSegments(const DictionaryIndex& index, const ReadingRules& rules) {
  const int count = static_cast<int>(number_.places.size());
  segments_.assign(count, {});
  for (int first = 0; first < count; ++first) {
    const NumberPlace& place = number_.places[first];
    const int cost = first >= rules.keep && place.IsLetterDigit() ? kKeptCost : 0;
    const std::string_view typed = std::string_view(number_.text).substr(place.offset, 1);
    segments_[first].push_back({first + 1, true, cost * kPieceScale + 1, typed});
    if (first < rules.keep) continue;
    DigitKey key = 0;
    for (int end = first + 1; end <= count && number_.places[end - 1].IsLetterDigit(); ++end) {
      key = ExtendKey(key, number_.places[end - 1].digit);
      if (end - first < rules.minLength) continue;
      for (const IndexedWord& word : index.WordsOf(key)) {
        if (word.kind != WordKind::Word && !rules.names) continue;
        if (word.offensive && !rules.offensive) continue;
        const std::string_view text = index.Text(word);
        if (!FitsTypedLetters(text, first)) continue;
        segments_[first].push_back({end, false, word.Cost() * kPieceScale + 1, text});
      }
    }
  }
}

bool Tokens::FitsTypedLetters(std::string_view word, int first) const {
  if (!typedLetters_) return true;
  for (std::size_t k = 0; k < word.size(); ++k) {
    const char typed = number_.places[first + k].fixedLetter;
    if (typed != '\0' && typed != word[k]) return false;
  }
  return true;
}

bool Tokens::BothTyped(int place) const {
  return number_.places[place - 1].IsTyped() && number_.places[place].IsTyped();
}

// A token ends where the text breaks: at the end, at a separator, or between
// two pieces that do not join; typed letters side by side always join.
bool Tokens::MayEnd(int place) const {
  return place == places() || !number_.SeparatorsBefore(place).empty() || !BothTyped(place);
}

// The tokens from `first`: pieces joined one after the other, each partial
// token kept by where it ends and its text, at its cheapest.
void Tokens::FindTokens(int first) {
  std::vector<std::vector<Partial>> open(places() + 1);
  for (const Segment& segment : segments_[first]) {
    Variants values;
    values.Lower(segment.kept, segment.kept, !segment.kept, segment.value);
    Reach(open, segment.end, std::string(segment.text), values);
  }
  for (int end = first + 1; end <= places(); ++end) {
    for (const Partial& partial : open[end]) {
      if (MayEnd(end)) {
        Token& token = byPlace_[first].emplace_back();
        token.offset = static_cast<std::uint32_t>(text_.size());
        token.length = static_cast<std::uint8_t>(partial.text.size());
        token.end = static_cast<std::uint8_t>(end);
        token.values = partial.values;
        text_ += partial.text;
      }
      if (end < places() && number_.SeparatorsBefore(end).empty()) Join(open, partial, end);
    }
    open[end].clear();
  }
}

// Where two partial tokens have one text, they are one token: the text is
// what a reader sees.
void Tokens::Reach(std::vector<std::vector<Partial>>& open, int end, std::string text,
                   const Variants& values) {
  if (typedLetters_) {
    for (Partial& partial : open[end]) {
      if (partial.text == text) return partial.values.Merge(values);
    }
  }
  open[end].push_back({std::move(text), values});
}

// The pieces that join a partial token at `at`: a kept place after a kept
// place, or anything between two typed letters.
void Tokens::Join(std::vector<std::vector<Partial>>& open, const Partial& partial, int at) {
  const bool bothTyped = BothTyped(at);
  // The kept place comes first among a place's segments.
  const std::span<const Segment> joining =
      bothTyped ? std::span<const Segment>(segments_[at]) : std::span(segments_[at]).first(1);
  for (const Segment& segment : joining) {
    Variants values;
    for (bool firstKept : {false, true}) {
      for (bool lastKept : {false, true}) {
        if (!bothTyped && !lastKept) continue;
        for (bool hasWord : {false, true}) {
          const Value value = partial.values.At(firstKept, lastKept, hasWord);
          if (value >= kNone) continue;
          // A kept place after a kept place is the same piece.
          const Value joined = value + segment.value - (lastKept && segment.kept ? 1 : 0);
          values.Lower(firstKept, segment.kept, hasWord || !segment.kept, joined);
        }
      }
    }
    if (values.Best() < kNone) {
      Reach(open, segment.end, partial.text + std::string(segment.text), values);
    }
  }
}

}  // namespace lexiphon::reading
