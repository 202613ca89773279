#include "lexicon/readings.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "lexicon/reading_tokens.h"

namespace lexiphon {
namespace {

using reading::kNone;
using reading::Token;
using reading::Tokens;
using reading::Value;
using reading::Variant;
using reading::WordRun;

// Where a partial reading stands after its last token: the cheapest value
// for each way the next token may meet it, [lastKept][hasWord].
using State = std::array<Value, 4>;
constexpr int StateIndex(bool lastKept, bool hasWord) { return (lastKept ? 2 : 0) + hasWord; }
constexpr State kStart = {0, kNone, kNone, kNone};
constexpr Value kNoBound = -1;  // no reading can follow

// How a variant of a token follows a partial reading whose last piece is
// kept or not, at a place with or without separators before it: a kept
// first piece may not follow a kept last piece without a separator between
// them (they would be one piece), and after one it continues that piece.
// kNone where it cannot follow.
Value StepOf(bool lastKept, const Variant& variant, bool separated) {
  if (!(lastKept && variant.firstKept)) return variant.value;
  return separated ? variant.value - 1 : kNone;
}

// Calls step(next, value) for each way the token's variants follow the
// state (lastKept, hasWord): the state after it and what it adds.
template <class Step>
void ForEachStep(std::span<const Variant> variants, int state, bool separated, Step&& step) {
  const bool lastKept = state >= 2, hasWord = state & 1;
  for (const Variant& variant : variants) {
    const Value value = StepOf(lastKept, variant, separated);
    if (value < kNone) step(StateIndex(variant.lastKept, hasWord || variant.hasWord), value);
  }
}

State Follow(const State& before, std::span<const Variant> variants, bool separated) {
  State after = {kNone, kNone, kNone, kNone};
  for (int state = 0; state < 4; ++state) {
    if (before[state] >= kNone) continue;
    ForEachStep(variants, state, separated, [&](int next, Value value) {
      after[next] = std::min(after[next], before[state] + value);
    });
  }
  return after;
}

// The least and the most that the rest of a reading can add, from every
// place and state: the search's bounds. The least bounds every pass, and
// gives each token its promise; the most is needed from a second pass on.
class Bounds {
 public:
  void FindLeast(Tokens& tokens, const TelephoneNumber& number) {
    Sweep(
        tokens, number, least_, {kNone, 0, kNone, 0}, kNone, [](Value a, Value b) { return b < a; },
        [](auto& item, Value value) { item.promise = std::min(item.promise, value); },
        [](const WordRun& run) { return run.least; });
  }
  void FindMost(Tokens& tokens, const TelephoneNumber& number) {
    Sweep(
        tokens, number, most_, {kNoBound, 0, kNoBound, 0}, kNoBound,
        [](Value a, Value b) { return b > a; }, [](auto&, Value) {},
        [](const WordRun& run) { return run.most; });
  }

  Value Least(const State& state, int place) const {
    Value least = kNone;
    for (int i = 0; i < 4; ++i) {
      if (state[i] < kNone && least_[place][i] < kNone) {
        least = std::min(least, state[i] + least_[place][i]);
      }
    }
    return least;
  }
  // At least the value of every reading that grows from the state: a text
  // may be made in several ways, and its value is the cheapest of them.
  Value Most(const State& state, int place) const {
    Value most = kNoBound;
    for (int i = 0; i < 4; ++i) {
      if (state[i] < kNone && most_[place][i] != kNoBound) {
        most = std::max(most, state[i] + most_[place][i]);
      }
    }
    return most;
  }

 private:
  // From the end back: each place's bound, by state, is the better (by
  // `better`) of what each token there adds and the bound after it.
  // A run's words go in as the one word that the bound takes: its
  // cheapest (`pick`) or its dearest.
  template <class Better, class Seen, class Pick>
  static void Sweep(Tokens& tokens, const TelephoneNumber& number, std::vector<State>& table,
                    const State& atEnd, Value none, Better better, Seen seen, Pick pick) {
    const int places = tokens.places();
    table.resize(places + 1);
    table[places] = atEnd;
    for (int place = places - 1; place >= 0; --place) {
      table[place].fill(none);
      const bool separated = !number.SeparatorsBefore(place).empty();
      const auto take = [&](auto& item, std::span<const Variant> variants, int end) {
        const State& after = table[end];
        for (int state = 0; state < 4; ++state) {
          ForEachStep(variants, state, separated, [&](int next, Value value) {
            if (after[next] == none) return;
            const Value total = value + after[next];
            if (better(table[place][state], total)) table[place][state] = total;
            seen(item, total);
          });
        }
      };
      for (Token& token : tokens.At(place)) take(token, tokens.VariantsOf(token), token.end);
      for (WordRun& run : tokens.RunsAt(place)) {
        const Variant word = {pick(run), false, false, true};
        take(run, std::span(&word, 1), run.end);
      }
    }
  }

  std::vector<State> least_, most_;
};

struct Found {
  Value value;
  std::string text;
  bool operator<(const Found& other) const {
    return value != other.value ? value < other.value : text < other.text;
  }
};

// Collects the `room` best readings after `after` (all of them the first
// time), a depth-first walk that passes over every token that can only lead
// to readings outside that window.
// What the walk tries next at a place: a token, or the next word of a run,
// by its promise.
struct Cursor {
  Value promise;
  bool run;
  std::uint32_t index;  // of the token or run at its place
  std::uint32_t word;   // of a run: which word
  bool operator>(const Cursor& other) const { return promise > other.promise; }
};

class Pass {
 public:
  Pass(Tokens& tokens, const Bounds& bounds, const TelephoneNumber& number, std::size_t room,
       const Found* after, std::vector<Found>& best, std::vector<std::vector<Cursor>>& cursors)
      : tokens_(tokens),
        bounds_(bounds),
        number_(number),
        room_(room),
        after_(after),
        best_(best),
        cursors_(cursors) {}

  void Run() {
    best_.clear();
    text_.assign(number_.SeparatorsBefore(0));
    cursors_.resize(tokens_.places() + 1);
    Walk(0, kStart, 0);
    std::sort_heap(best_.begin(), best_.end());
  }

 private:
  bool Full() const { return best_.size() == room_; }

  // The tokens and words at a place in the order of their promise: once
  // one cannot get into the window, no later one can.
  void Walk(int place, const State& state, int depth) {
    if (place == tokens_.places()) return Take(state);
    std::vector<Cursor>& cursors = cursors_[depth];
    cursors.clear();
    const std::span<const Token> tokens = tokens_.At(place);
    const std::span<const WordRun> runs = tokens_.RunsAt(place);
    for (std::uint32_t i = 0; i < tokens.size(); ++i)
      cursors.push_back({tokens[i].promise, false, i, 0});
    for (std::uint32_t i = 0; i < runs.size(); ++i) {
      cursors.push_back({runs[i].promise, true, i, runs[i].first});
    }
    const auto later = std::greater<>();
    std::make_heap(cursors.begin(), cursors.end(), later);
    const Value least = *std::min_element(state.begin(), state.end());
    while (!cursors.empty()) {
      std::pop_heap(cursors.begin(), cursors.end(), later);
      const Cursor cursor = cursors.back();
      cursors.pop_back();
      if (Full() && least + cursor.promise > best_.front().value) break;
      if (!cursor.run) {
        const Token& token = tokens[cursor.index];
        Try(place, state, depth, token.text, tokens_.VariantsOf(token), token.end);
        continue;
      }
      const WordRun& run = runs[cursor.index];
      const IndexedWord& word = run.words[cursor.word];
      const Variant variant = {word.Cost() * reading::kPieceScale + 1, false, false, true};
      Try(place, state, depth, tokens_.Text(word), std::span(&variant, 1), run.end);
      const std::uint32_t next = tokens_.NextWord(run, cursor.word + 1);
      if (next == run.words.size()) continue;
      const Value promise =
          run.promise - run.least + run.words[next].Cost() * reading::kPieceScale + 1;
      cursors.push_back({promise, true, cursor.index, next});
      std::push_heap(cursors.begin(), cursors.end(), later);
    }
  }

  void Try(int place, const State& state, int depth, std::string_view text,
           std::span<const Variant> variants, int end) {
    const std::string_view separators = number_.SeparatorsBefore(place);
    const State next = Follow(state, variants, !separators.empty());
    const std::size_t length = text_.size();
    if (place > 0) text_ += separators.empty() ? "-" : separators;
    text_ += text;
    if (Worth(next, end)) Walk(end, next, depth + 1);
    text_.resize(length);
  }

  // Whether readings that start with text_ and grow from the state can fall
  // in the window.
  bool Worth(const State& state, int place) const {
    const Value least = bounds_.Least(state, place);
    if (least >= kNone) return false;
    if (Full()) {
      const Found& worst = best_.front();
      if (least > worst.value || (least == worst.value && text_ > worst.text)) return false;
    }
    if (after_ != nullptr) {
      const Value most = bounds_.Most(state, place);
      if (most < after_->value) return false;
      if (most == after_->value && text_ < after_->text && !after_->text.starts_with(text_)) {
        return false;
      }
    }
    return true;
  }

  void Take(const State& state) {
    const Value value = std::min(state[StateIndex(false, true)], state[StateIndex(true, true)]);
    if (value >= kNone) return;
    const std::string_view trailing = number_.SeparatorsBefore(tokens_.places());
    if (Full()) {
      const Found& worst = best_.front();
      if (value > worst.value) return;
      if (value == worst.value && (text_ + std::string(trailing)) >= worst.text) return;
    }
    Found found{value, text_ + std::string(trailing)};
    if (after_ != nullptr && !(*after_ < found)) return;
    if (Full()) {
      std::pop_heap(best_.begin(), best_.end());
      best_.pop_back();
    }
    best_.push_back(std::move(found));
    std::push_heap(best_.begin(), best_.end());
  }

  Tokens& tokens_;
  const Bounds& bounds_;
  const TelephoneNumber& number_;
  const std::size_t room_;
  const Found* after_;
  std::vector<Found>& best_;                   // a heap, the worst on top
  std::vector<std::vector<Cursor>>& cursors_;  // of each depth of the walk
  std::string text_;
};

// How many readings one pass collects when more are asked for: the memory
// that --all needs, whatever the count it prints.
constexpr std::size_t kPassRoom = 4096;

// What a search needs, kept from one number to the next (per thread), so
// that a batch of numbers allocates almost nothing.
struct Scratch {
  Tokens tokens;
  Bounds bounds;
  std::vector<Found> found;
  std::vector<std::vector<Cursor>> cursors;
};

}  // namespace

// Walks the same runs as Search::FindPieces, and the two loops must change together, or a search
// would ask the index for keys that were never added. Seven places of 2 to 9 with a minLength of 3
// add 15 keys: five of length 3, down to one of length 7.
void AddWantedKeys(const TelephoneNumber& number, const ReadingRules& rules, KeySet& keys) {
  const int places = static_cast<int>(number.places.size());
  for (int first = rules.keep; first < places; ++first) {
    DigitKey key = 0;
    for (int end = first + 1; end <= places && number.places[end - 1].IsLetterDigit(); ++end) {
      key = ExtendKey(key, number.places[end - 1].digit);
      if (end - first >= rules.minLength) keys.Add(key);
    }
  }
}

int FindReadings(const TelephoneNumber& number, const DictionaryIndex& index,
                 const ReadingRules& rules, int most,
                 const std::function<bool(const Reading&)>& emit) {
  thread_local Scratch scratch;
  scratch.tokens.Find(number, index, rules);
  scratch.bounds.FindLeast(scratch.tokens, number);
  int count = 0;
  Found last;
  for (bool first = true;; first = false) {
    const std::size_t wanted = most > 0 ? static_cast<std::size_t>(most - count) : kPassRoom;
    const std::size_t room = std::min(wanted, kPassRoom);
    std::vector<Found>& found = scratch.found;
    Pass(scratch.tokens, scratch.bounds, number, room, first ? nullptr : &last, found,
         scratch.cursors)
        .Run();
    for (const Found& reading : found) {
      ++count;
      const Reading given{reading.text, reading::CostOf(reading.value),
                          reading::PiecesOf(reading.value)};
      if (!emit(given)) return count;
    }
    if (found.size() < room || count == most) return count;
    if (first) scratch.bounds.FindMost(scratch.tokens, number);
    last = std::move(found.back());
  }
}

}  // namespace lexiphon
