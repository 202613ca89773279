/*
 * Finds the best ways to read a number as dictionary words mixed with kept places. A search first
 * collects the words that fit each run of places, then works backwards from the end to learn the
 * lowest cost of finishing from each state. Only then does it grow partial texts from a priority
 * queue, by one kept place or one word at a time. Because the finishing costs are exact, complete
 * readings leave the queue in their final order.
 */
#include "lexicon/readings.h"

#include <array>
#include <queue>
#include <set>
#include <string>
#include <vector>

namespace lexiphon {
namespace {

// What a reading costs, compared in order: the letter places kept, then the
// pieces.
struct Cost {
  int kept = 0;
  int pieces = 0;
  // The defaulted comparison follows the order of declaration, so kept must stay before pieces:
  // {0, 5} beats {1, 1}.
  auto operator<=>(const Cost&) const = default;
  Cost operator+(const Cost& other) const { return {kept + other.kept, pieces + other.pieces}; }
};
// Larger than the cost of a real reading, yet small enough that adding a step to it cannot
// overflow an int.
constexpr Cost kNever{1 << 20, 1 << 20};

// Where a partial reading stands: the next place, whether its last piece is
// kept places (which a kept place joins), whether it holds a word yet.
struct State {
  int place = 0;
  bool lastKept = false;
  bool hasWord = false;
};

struct Piece {
  int end;  // the place after the word
  // Views, not copies: the text behind the index's words must outlive the search.
  std::vector<std::string_view> words;
};

struct Partial {
  Cost bound;  // what it has plus the best its rest can have
  std::string text;
  Cost cost;
  State state;
  // With std::greater the queue has its smallest element on top: the lowest bound, then the text
  // that sorts first, where digits come before capitals.
  bool operator>(const Partial& other) const {
    if (bound != other.bound) return bound > other.bound;
    return text > other.text;
  }
};

class Search {
 public:
  Search(const TelephoneNumber& number, const DictionaryIndex& index, const ReadingRules& rules)
      : number_(number), places_(static_cast<int>(number.places.size())) {
    // The order matters: FindBestRests walks the pieces that FindPieces collects.
    FindPieces(index, rules);
    FindBestRests();
  }

  int Run(int most, const std::function<bool(std::string_view)>& emit) {
    std::priority_queue<Partial, std::vector<Partial>, std::greater<>> open;
    const State start;
    if (Rest(start) == kNever) return 0;
    open.push({Rest(start), "", {}, start});
    // The same text can come twice only where kept fixed letters read like
    // a word; the better one comes first.
    bool fixedLetters = false;
    for (const NumberPlace& place : number_.places) fixedLetters |= place.fixedLetter != '\0';
    std::set<std::string> given;
    int count = 0;
    while (!open.empty()) {
      Partial partial = open.top();
      open.pop();
      if (partial.state.place < places_) {
        Expand(partial, open);
        continue;
      }
      // A repeated text is dropped before it is counted, so it uses up none of `most`.
      if (fixedLetters && !given.insert(partial.text).second) continue;
      ++count;
      // The count is at least 1 here, so a `most` of 0 never matches and the queue runs empty. A
      // reading at which emit returns false is still counted.
      if (!emit(partial.text) || count == most) break;
    }
    return count;
  }

 private:
  Cost& Rest(const State& state) { return bestRest_[state.place][state.lastKept][state.hasWord]; }

  // The words that can cover each run of places from each place on.
  void FindPieces(const DictionaryIndex& index, const ReadingRules& rules) {
    pieces_.resize(places_);
    // The first rules.keep places get no pieces, which leaves keeping them as the only step there.
    for (int first = rules.keep; first < places_; ++first) {
      DigitKey key = 0;
      for (int end = first + 1; end <= places_ && number_.places[end - 1].IsLetterDigit(); ++end) {
        // Each run's key grows from the one before it: 2255 extends the key of 225. A 0 or a 1
        // ends the run, as no word can cover it.
        key = ExtendKey(key, number_.places[end - 1].digit);
        if (end - first < rules.minLength) continue;
        Piece piece{end, {}};
        for (std::string_view word : index.WordsOf(key)) {
          if (FitsFixedLetters(word, first)) piece.words.push_back(word);
        }
        if (!piece.words.empty()) pieces_[first].push_back(std::move(piece));
      }
    }
  }

  bool FitsFixedLetters(std::string_view word, int first) const {
    for (std::size_t k = 0; k < word.size(); ++k) {
      const char fixed = number_.places[first + k].fixedLetter;
      if (fixed != '\0' && fixed != word[k]) return false;
    }
    return true;
  }

  // A kept 0 or 1 costs no letter place, and joining a kept piece costs no new piece. For 555-CALL
  // the steps are {1, 1}, {1, 0}, {1, 0} and {0, 1} for the word, {3, 2} in all.
  Cost KeepCost(const State& state) const {
    return {number_.places[state.place].IsLetterDigit() ? 1 : 0, state.lastKept ? 0 : 1};
  }

  // The best that the rest from each state can still have, from the end.
  void FindBestRests() {
    bestRest_.assign(places_ + 1, {});
    // At the end nothing is left to pay if the reading holds a word; without one it does not count
    // as a reading.
    for (auto& lastKept : bestRest_[places_]) lastKept = {kNever, Cost{}};
    // Both steps lead to a later place, so going down from the end finds their costs already
    // filled in.
    for (int place = places_ - 1; place >= 0; --place) {
      for (bool lastKept : {false, true}) {
        for (bool hasWord : {false, true}) {
          const State state{place, lastKept, hasWord};
          Cost best = KeepCost(state) + Rest({place + 1, true, hasWord});
          for (const Piece& piece : pieces_[place]) {
            best = std::min(best, Cost{0, 1} + Rest({piece.end, false, true}));
          }
          // Capping keeps every hopeless state at exactly kNever, which Run compares with, and
          // stops the sums from growing place by place.
          Rest(state) = std::min(best, kNever);
        }
      }
    }
  }

  void Push(const Partial& from, std::string text, Cost step, State next,
            std::priority_queue<Partial, std::vector<Partial>, std::greater<>>& open) {
    const Cost rest = Rest(next);
    // No word can be reached from there, so the partial would only fill the queue.
    if (rest >= kNever) return;
    const Cost cost = from.cost + step;
    open.push({cost + rest, std::move(text), cost, next});
  }

  void Expand(const Partial& partial,
              std::priority_queue<Partial, std::vector<Partial>, std::greater<>>& open) {
    const State& state = partial.state;
    const NumberPlace& place = number_.places[state.place];
    std::string kept = partial.text;
    if (state.lastKept) {
      const NumberPlace& before = number_.places[state.place - 1];
      // Typed separators survive only between two kept places; next to a word '-' takes their
      // place. So 55.5 2255 with the word CALL gives 55.5-CALL.
      kept.append(number_.text, before.offset + 1, place.offset - before.offset - 1);
    } else if (!kept.empty()) {
      kept += '-';
    }
    kept += number_.text[place.offset];
    Push(partial, std::move(kept), KeepCost(state), {state.place + 1, true, state.hasWord}, open);
    for (const Piece& piece : pieces_[state.place]) {
      for (std::string_view word : piece.words) {
        std::string text = partial.text;
        if (!text.empty()) text += '-';
        text += word;
        Push(partial, std::move(text), {0, 1}, {piece.end, false, true}, open);
      }
    }
  }

  const TelephoneNumber& number_;
  const int places_;
  std::vector<std::vector<Piece>> pieces_;
  std::vector<std::array<std::array<Cost, 2>, 2>> bestRest_;  // [place][lastKept][hasWord]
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
                 const std::function<bool(std::string_view)>& emit) {
  return Search(number, index, rules).Run(most, emit);
}

}  // namespace lexiphon
