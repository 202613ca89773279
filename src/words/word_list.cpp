#include "words/word_list.h"

#include <array>
#include <string>
#include <string_view>

#include "program.h"

namespace lexiphon {
namespace {

constexpr int kPositions = 7;
constexpr int kLettersInFirstGroup = 4;
constexpr int kWordsPerLine = 6;
// What follows the seven letters of every word, so that six words make a
// line of 72 characters.
constexpr std::string_view kWordGap = "     ";

// The dial, one row of ten digits per rank; 0 and 1 stand for themselves.
constexpr std::array<std::string_view, 3> kRanks = {"01ADGJMPTW", "01BEHKNRUX", "01CFILOSVY"};

// The seven letters of the current word, pointing into the letter table.
using Word = std::array<const std::string*, kPositions>;

void WriteWordFirstLetters(TextChannel& out, const Word& word) {
  for (int position = 0; position < kLettersInFirstGroup; ++position) {
    out.WriteText(*word[position]);
  }
}

void WriteWordLastLetters(TextChannel& out, const Word& word) {
  for (int position = kLettersInFirstGroup; position < kPositions; ++position) {
    out.WriteText(*word[position]);
  }
  out.WriteText(kWordGap);
}

// Writes one word as its output operations and counts it.
void WriteWord(ListingChannel& channel, const Word& word, std::int16_t& wordCounter) {
  const ListingChannel::Places& places = channel.places();
  channel.Run(places.wordFirstLetters, [&](TextChannel& out) { WriteWordFirstLetters(out, word); });
  channel.Run(places.wordLastLetters, [&](TextChannel& out) { WriteWordLastLetters(out, word); });
  ++wordCounter;
  if (wordCounter % kWordsPerLine == 0) {
    channel.Run(places.wordLineEnd, [](TextChannel& out) { out.WriteLine(""); });
  }
}

// The seven counting loops, position 1 outermost: steps the ranks to the
// next word, the last position fastest. False once every rank has run out.
bool StepRanks(std::array<std::int16_t, kPositions>& ranks, const WordPlan& plan) {
  for (int position = kPositions - 1; position >= 0; --position) {
    if (ranks[position] < plan.rankLimit[position]) {
      ++ranks[position];
      return true;
    }
    ranks[position] = 0;
  }
  return false;
}

void ChooseLetters(const Program& program, const std::array<std::int16_t, kPositions>& ranks,
                   Word& word) {
  for (int position = 0; position < kPositions; ++position) {
    word[position] =
        &program.letterTable.At(program.dialedNumber.digitValues[position], ranks[position]);
  }
}

}  // namespace

void LoadLetterTable(Program& program) {
  std::size_t cell = 0;
  for (std::string_view rank : kRanks) {
    for (char letter : rank) program.letterTable.cells[cell++] = std::string(1, letter);
  }
}

void PlanWords(Program& program) {
  WordPlan& plan = program.wordPlan;
  plan.fixedCount = 0;
  for (int position = 0; position < kPositions; ++position) {
    std::int16_t digit = program.dialedNumber.digitValues[position];
    if (digit == 0 || digit == 1) {
      plan.rankLimit[position] = 0;
      ++plan.fixedCount;
    } else {
      plan.rankLimit[position] = 2;
    }
  }
  plan.wordTotal = 1;
  for (int free = plan.fixedCount; free < kPositions; ++free) plan.wordTotal *= 3;
  const bool single = plan.fixedCount == kPositions;
  plan.verb = single ? "is" : "are";
  plan.noun = single ? "word" : "words";
}

void WriteListHeader(Program& program, ListingChannel& channel) {
  const WordPlan& plan = program.wordPlan;
  const ListingChannel::Places& places = channel.places();
  channel.Run(places.headerFirstPart, [&](TextChannel& out) {
    out.WriteText("Here ");
    out.WriteText(plan.verb);
    out.WriteText(" the");
    out.WriteText(FormatNumber(plan.wordTotal));
    out.WriteText(plan.noun);
    out.WriteText(" representing telephone ");
  });
  channel.Run(places.headerSecondPart, [&](TextChannel& out) {
    out.WriteText("number ");
    out.WriteText(program.dialedNumber.displayText);
    out.WriteLine(":");
  });
  channel.Run(places.headerEmptyLine, [](TextChannel& out) { out.WriteLine(""); });
}

void EnumerateWords(Program& program, ListingChannel& channel, std::int16_t& wordCounter,
                    const std::function<void()>& afterWord) {
  std::array<std::int16_t, kPositions> ranks{};
  Word word{};
  do {
    ChooseLetters(program, ranks, word);
    WriteWord(channel, word, wordCounter);
    if (afterWord) afterWord();
  } while (StepRanks(ranks, program.wordPlan));
}

}  // namespace lexiphon
