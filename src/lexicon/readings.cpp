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

// Where a partial reading stands after its last token: the cheapest value
// for each way the next token may meet it, [lastKept][hasWord].
using State = std::array<Value, 4>;
constexpr std::size_t StateIndex(bool lastKept, bool hasWord) {
  return (lastKept ? 2 : 0) + (hasWord ? 1 : 0);
}
constexpr Value kNoBound = -1;  // no reading can follow

// The state after a token that starts at a place whose separators are
// `separated`: a kept first piece may not follow a kept last piece without
// a separator between them (they would be one piece), and after one it
// continues that piece.
State Follow(const State& before, const Token& token, bool separated) {
  State after;
  after.fill(kNone);
  for (bool lastKept : {false, true}) {
    for (bool hasWord : {false, true}) {
      const Value from = before[StateIndex(lastKept, hasWord)];
      if (from >= kNone) continue;
      for (bool firstKept : {false, true}) {
        if (lastKept && firstKept && !separated) continue;
        const Value joined = from - (lastKept && firstKept ? 1 : 0);
        for (bool tokenLastKept : {false, true}) {
          for (bool tokenHasWord : {false, true}) {
            const Value value = token.values.At(firstKept, tokenLastKept, tokenHasWord);
            if (value >= kNone) continue;
            Value& kept = after[StateIndex(tokenLastKept, hasWord || tokenHasWord)];
            kept = std::min(kept, joined + value);
          }
        }
      }
    }
  }
  return after;
}

// The least and the most that the rest of a reading can add, from every
// place and state: the search's bounds.
class Bounds {
 public:
  Bounds(const Tokens& tokens, const TelephoneNumber& number)
      : least_(tokens.places() + 1), most_(tokens.places() + 1) {
    const int places = tokens.places();
    least_[places] = {kNone, 0, kNone, 0};
    most_[places] = {kNoBound, 0, kNoBound, 0};
    for (int place = places - 1; place >= 0; --place) {
      least_[place].fill(kNone);
      most_[place].fill(kNoBound);
      const bool separated = !number.SeparatorsBefore(place).empty();
      for (std::size_t state = 0; state < 4; ++state) {
        State start;
        start.fill(kNone);
        start[state] = 0;
        for (const Token& token : tokens.At(place)) {
          const State after = Follow(start, token, separated);
          least_[place][state] = std::min(least_[place][state], Least(after, token.end));
          most_[place][state] = std::max(most_[place][state], Most(after, token.end));
        }
      }
    }
  }

  Value Least(const State& state, int place) const {
    Value least = kNone;
    for (std::size_t i = 0; i < 4; ++i) {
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
    for (std::size_t i = 0; i < 4; ++i) {
      if (state[i] < kNone && most_[place][i] != kNoBound) {
        most = std::max(most, state[i] + most_[place][i]);
      }
    }
    return most;
  }

 private:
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
class Pass {
 public:
  Pass(const Tokens& tokens, const Bounds& bounds, const TelephoneNumber& number, std::size_t room,
       const Found* after)
      : tokens_(tokens), bounds_(bounds), number_(number), room_(room), after_(after) {}

  std::vector<Found> Run() {
    State start;
    start.fill(kNone);
    start[StateIndex(false, false)] = 0;
    text_.assign(number_.SeparatorsBefore(0));
    Walk(0, start);
    std::sort_heap(best_.begin(), best_.end());
    return std::move(best_);
  }

 private:
  bool Full() const { return best_.size() == room_; }

  void Walk(int place, const State& state) {
    if (place == tokens_.places()) return Take(state);
    const bool separated = !number_.SeparatorsBefore(place).empty();
    const std::size_t length = text_.size();
    for (const Token& token : tokens_.At(place)) {
      const State next = Follow(state, token, separated);
      if (place > 0) text_ += separated ? number_.SeparatorsBefore(place) : "-";
      text_ += tokens_.Text(token);
      if (Worth(next, token.end)) Walk(token.end, next);
      text_.resize(length);
    }
  }

  // Whether readings that start with text_ and grow from the state can fall
  // in the window.
  bool Worth(const State& state, int place) const {
    const Value least = bounds_.Least(state, place);
    if (least >= kNone) return false;
    if (Full()) {
      const Found& worst = best_.front();
      if (least > worst.value) return false;
      if (least == worst.value && text_ > worst.text) return false;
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
    Found found{value, text_ + std::string(number_.SeparatorsBefore(tokens_.places()))};
    if (after_ != nullptr && !(*after_ < found)) return;
    if (Full()) {
      if (!(found < best_.front())) return;
      std::pop_heap(best_.begin(), best_.end());
      best_.pop_back();
    }
    best_.push_back(std::move(found));
    std::push_heap(best_.begin(), best_.end());
  }

  const Tokens& tokens_;
  const Bounds& bounds_;
  const TelephoneNumber& number_;
  const std::size_t room_;
  const Found* after_;
  std::string text_;
  std::vector<Found> best_;  // a heap, the worst on top
};

// How many readings one pass collects when more are asked for: the memory
// that --all needs, whatever the count it prints.
constexpr std::size_t kPassRoom = 4096;

// The tokens at each place in the order the walk tries them: the likeliest
// to lead to a good reading first, so that the window narrows early.
void OrderTokens(Tokens& tokens, const Bounds& bounds) {
  for (int place = 0; place < tokens.places(); ++place) {
    const auto promise = [&](const Token& token) {
      State start;
      start.fill(kNone);
      start[StateIndex(false, false)] = 0;
      return bounds.Least(Follow(start, token, true), token.end);
    };
    std::vector<std::pair<Value, Token>> ordered;
    for (const Token& token : tokens.At(place)) ordered.emplace_back(promise(token), token);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::span<Token> at = tokens.At(place);
    for (std::size_t i = 0; i < ordered.size(); ++i) at[i] = ordered[i].second;
  }
}

}  // namespace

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
  Tokens tokens(number, index, rules);
  const Bounds bounds(tokens, number);
  OrderTokens(tokens, bounds);
  int count = 0;
  Found last;
  for (bool first = true;; first = false) {
    const std::size_t wanted = most > 0 ? static_cast<std::size_t>(most - count) : kPassRoom;
    const std::size_t room = std::min(wanted, kPassRoom);
    std::vector<Found> found = Pass(tokens, bounds, number, room, first ? nullptr : &last).Run();
    for (const Found& reading : found) {
      ++count;
      const Reading given{reading.text, reading::CostOf(reading.value),
                          static_cast<int>(reading.value % reading::kPieceScale)};
      if (!emit(given)) return count;
    }
    if (found.size() < room || count == most) return count;
    last = std::move(found.back());
  }
}

}  // namespace lexiphon
