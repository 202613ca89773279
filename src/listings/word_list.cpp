/*
 * Counts the words that the dialled number spells and writes them, with their header, to any
 * listing channel. PlanWords needs the letter table and the dialled number; the header and
 * EnumerateWords then need its plan. Each piece of text goes out through channel.Run under its own
 * failure place, and what is passed to Run only writes, so that running it again after a failure
 * changes no state.
 */
#include "listings/word_list.h"

#include <array>
#include <string>
#include <string_view>

#include "lexicon/word_order.h"
#include "program.h"

namespace lexiphon {
namespace {

constexpr int kPositions = 7;
// Positions 0 to 3 are one output operation and 4 to 6 another, each with its own failure place.
constexpr int kLettersInFirstGroup = 4;
// What follows the seven letters of every word.
constexpr std::string_view kWordGap = "     ";

// The seven letters of the current word.
using Word = std::array<char, kPositions>;
using Ranks = std::array<int, kPositions>;

// One letter, one text.
std::string_view Letter(const char& letter) { return {&letter, 1}; }

template <class Text>
void WriteWordFirstLetters(Text& out, const Word& word) {
  for (int position = 0; position < kLettersInFirstGroup; ++position) {
    out.WriteText(Letter(word[position]));
  }
}

template <class Text>
void WriteWordLastLetters(Text& out, const Word& word) {
  for (int position = kLettersInFirstGroup; position < kPositions; ++position) {
    out.WriteText(Letter(word[position]));
  }
  // The gap is part of the second operation, so a retry writes the last three letters and their
  // blanks together. The sixth word of a line gets it too.
  out.WriteText(kWordGap);
}

// Writes one word as its output operations and counts it.
template <class Output>
void WriteWord(BasicListingChannel<Output>& channel, const Word& word, int& wordCounter) {
  const ListingPlaces& places = channel.places();
  channel.Run(places.wordFirstLetters, [&](auto& out) { WriteWordFirstLetters(out, word); });
  channel.Run(places.wordLastLetters, [&](auto& out) { WriteWordLastLetters(out, word); });
  // Counted outside the operations, so a retried write does not count its word twice. The line
  // ends after words 6, 12 and so on; with 8 words the second line stays open, and ending it is
  // left to the caller.
  ++wordCounter;
  if (wordCounter % kWordsPerLine == 0) {
    channel.Run(places.wordLineEnd, [](auto& out) { out.WriteLine(""); });
  }
}

// The letters of the places from `first` on, for the ranks.
void ChooseLetters(const Program& program, const Ranks& ranks, int first, Word& word) {
  // Letters before `first` are kept from the previous word, so `first` must not lie to the right
  // of any rank that has changed.
  for (int position = first; position < kPositions; ++position) {
    word[position] =
        program.letterTable.At(program.dialedNumber.digitValues[position], ranks[position]);
  }
}

}  // namespace

void LoadLetterTable(Program& program) { program.letterTable = DialTable(Dial::Classic); }

// Multiplies the number of letters on each key. Seven keys of three letters give 3^7 = 2187 words;
// if two of them have a highest rank of 0, fixedCount is 2 and 3^5 = 243 words remain. With all
// seven fixed the total is 1, and the header's grammar turns singular.
void PlanWords(Program& program) {
  WordPlan& plan = program.wordPlan;
  plan.fixedCount = 0;
  plan.wordTotal = 1;
  for (int position = 0; position < kPositions; ++position) {
    // A key's highest rank is 0 exactly when it stands for itself: 0 and 1.
    const int limit = program.letterTable.highestRank[program.dialedNumber.digitValues[position]];
    plan.rankLimit[position] = limit;
    if (limit == 0) ++plan.fixedCount;
    plan.wordTotal *= limit + 1;
  }
  const bool single = plan.fixedCount == kPositions;
  plan.verb = single ? "is" : "are";
  plan.noun = single ? "word" : "words";
}

template <class Output>
void WriteListHeader(Program& program, BasicListingChannel<Output>& channel) {
  const WordPlan& plan = program.wordPlan;
  const ListingPlaces& places = channel.places();
  channel.Run(places.headerFirstPart, [&](auto& out) {
    out.WriteText("Here ");
    out.WriteText(plan.verb);
    out.WriteText(" the");
    // The texts on either side have no blank next to the number, so the spacing here depends on
    // FormatNumber.
    out.WriteText(FormatNumber(plan.wordTotal));
    out.WriteText(plan.noun);
    out.WriteText(" representing telephone ");
  });
  channel.Run(places.headerSecondPart, [&](auto& out) {
    out.WriteText("number ");
    out.WriteText(program.dialedNumber.displayText);
    out.WriteLine(":");
  });
  channel.Run(places.headerEmptyLine, [](auto& out) { out.WriteLine(""); });
}

template <class Output>
void EnumerateWords(Program& program, BasicListingChannel<Output>& channel, int& wordCounter,
                    const std::function<void()>& afterWord) {
  Ranks ranks{};
  Word word{};
  // Starting at 0 makes the first pass fill all seven letters. The loop tests at its end, so a
  // number with only fixed digits still gives its one word.
  int changed = 0;
  do {
    ChooseLetters(program, ranks, changed, word);
    WriteWord(channel, word, wordCounter);
    // The default is an empty function, and calling that would throw.
    if (afterWord) afterWord();
    changed = StepRanks(ranks, program.wordPlan.rankLimit);
  } while (changed != kNoMoreWords);
}

// The templates' bodies are visible only in this file. Another kind of channel needs its lines
// here and in the header, or the program will not link.
template void WriteListHeader(Program&, ListingChannel&);
template void WriteListHeader(Program&, ListFileChannel&);
template void EnumerateWords(Program&, ListingChannel&, int&, const std::function<void()>&);
template void EnumerateWords(Program&, ListFileChannel&, int&, const std::function<void()>&);

}  // namespace lexiphon
