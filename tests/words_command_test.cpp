// `lexiphon words` on a small dictionary of the test's: the readings and
// their order, --keep, --min-length, --max, fixed letters, both dials,
// several numbers, and what of a dictionary counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lexicon/dictionary_index.h"
#include "lexicon/readings.h"
#include "support/command_runs.h"

namespace lexiphon {
namespace {

using testing::CommandResult;
using testing::DictionaryFile;
using testing::RunCommandLine;

const char* const kWords =
    "painter\npaint\nsaint\nhover\ninter\nover\nfilm\nfilms\nlost\nbeg\nglop\nzap\nPaint\n"
    "fish's\nat\ncafé\n";

TEST(WordsCommand, ReadingsBestFirst) {
  DictionaryFile dictionary(kWords);
  struct Case {
    std::vector<std::string> options;
    std::string number;
    std::string out;
  };
  const Case cases[] = {
      // No letter digit left, then one piece before two, then alphabetical.
      {{}, "724-6837", "PAINTER\n72-HOVER\n72-INTER\nPAINT-37\nSAINT-37\n724-OVER\n"},
      // Words run across separators; kept digits keep theirs as typed.
      {{}, "234-5678", "BEG-LOST\n2-FILMS-8\n234-LOST\n2-FILM-78\n23-GLOP-8\nBEG-5678\n"},
      {{},
       "1-800-724-6837",
       "1-800-PAINTER\n1-800-72-HOVER\n1-800-72-INTER\n1-800-PAINT-37\n1-800-SAINT-37\n"
       "1-800-724-OVER\n"},
      {{"--keep", "3"}, "234-5678", "234-LOST\n"},
      {{"--keep=1"}, "(7) 24-6837", "7) 2-HOVER\n7) 2-INTER\n7) 24-OVER\n"},
      {{"--min-length", "5"}, "724-6837", "PAINTER\n72-HOVER\n72-INTER\nPAINT-37\nSAINT-37\n"},
      {{"--max", "2"}, "724-6837", "PAINTER\n72-HOVER\n"},
      // A capital fixes its place; a kept fixed letter stays a letter.
      {{}, "234-LOST", "BEG-LOST\n234-LOST\n"},
      {{}, "P24-6837", "PAINTER\nP2-HOVER\nP2-INTER\nPAINT-37\nP24-OVER\n"},
      // Z is on the modern dial only.
      {{"--dial", "modern"}, "927", "ZAP\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"words", "--dict", dictionary.path()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(c.number);
    const CommandResult result = RunCommandLine(args);
    EXPECT_EQ(result.out, c.out) << c.number;
    EXPECT_EQ(result.status, 0) << c.number;
    EXPECT_EQ(result.err, "") << c.number;
  }
}

TEST(WordsCommand, NoReadingAndSeveralNumbers) {
  DictionaryFile dictionary(kWords);
  const std::vector<std::string> words = {"words", "--dict", dictionary.path()};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = words;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // Digits alone are no reading: status 1, as grep finding nothing.
  const CommandResult none = RunCommandLine(with({"927"}));
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(RunCommandLine(with({"--keep", "7", "724-6837"})).status, 1);
  // Several numbers: a line with each before its readings.
  const CommandResult several =
      RunCommandLine(with({"--max", "1", "724-6837", "927", "2-FILMS-8"}));
  EXPECT_EQ(several.out, "724-6837:\nPAINTER\n927:\n2-FILMS-8:\n2-FILMS-8\n");
  EXPECT_EQ(several.status, 0);
  // The same from the standard input, a bad line named and passed over.
  const CommandResult input = RunCommandLine(with({"--max", "1"}), "724-6837\n12a\n\n927\n");
  EXPECT_EQ(input.out, "724-6837:\nPAINTER\n927:\n");
  EXPECT_EQ(input.err, "lexiphon: line 2: '12a' is not a telephone number\n");
  EXPECT_EQ(input.status, 2);
  // One line on the input is one number: no header.
  EXPECT_EQ(RunCommandLine(with({"--max", "1"}), "724-6837\n").out, "PAINTER\n");
}

// The file is read in blocks of 128 KiB: a word cut by a block's end counts
// whole, and a line longer than a block is passed over.
TEST(WordsCommand, DictionaryReadInBlocks) {
  std::string text(128 * 1024 - 4, 'x');
  text[100] = '\n';
  text += "\npainter\n" + std::string(1536 * 1024, 'y') + "\nhover\nsaint";
  DictionaryFile dictionary(text);
  const CommandResult result = RunCommandLine({"words", "--dict", dictionary.path(), "724-6837"});
  EXPECT_EQ(result.out, "PAINTER\n72-HOVER\nSAINT-37\n");
  EXPECT_EQ(result.status, 0);
}

TEST(DictionaryIndex, WhatCounts) {
  const LetterTable& classic = DialTable(Dial::Classic);
  DictionaryIndex index(classic, 3);
  // Case ignored and counted once; CR LF line ends; apostrophes, letters
  // outside ASCII, Q and Z on the classic dial, and short words never count.
  index.AddEntries("Paint\npaint\r\nSaint\nfish's\ncaf\xc3\xa9\nquiz\nzap\nat\nPAINT");
  index.Finish();
  auto key = [&](std::string_view word) {
    DigitKey k = 0;
    for (char c : word) k = ExtendKey(k, DigitOfLetter(classic, c));
    return k;
  };
  EXPECT_EQ(index.WordsOf(key("PAINT")), (std::vector<std::string_view>{"PAINT", "SAINT"}));
  EXPECT_TRUE(index.WordsOf(key("FISH")).empty());
  EXPECT_TRUE(index.WordsOf(key("CAF")).empty());
  EXPECT_TRUE(index.WordsOf(key("AT")).empty());
  // Only the keys asked for are kept.
  KeySet wanted;
  wanted.Add(key("SAINT"));
  DictionaryIndex some(classic, 3, &wanted);
  some.AddEntries("paint\nhover\n");
  some.Finish();
  EXPECT_EQ(some.size(), 1u);
  EXPECT_EQ(some.WordsOf(key("PAINT")), (std::vector<std::string_view>{"PAINT"}));
}

// Twenty letter digits have far more readings than can be listed; the best
// come out first all the same, in order.
TEST(Readings, LongNumbersBestFirstWithoutListingThemAll) {
  const LetterTable& classic = DialTable(Dial::Classic);
  DictionaryIndex index(classic, 3);
  index.AddEntries("act\nbat\ncat\nbad\ncad\nabe\n");
  index.Finish();
  const NumberReading reading = ReadTelephoneNumber("22822822822822822822", classic);
  ASSERT_EQ(reading.fault, NumberFault::None);
  std::vector<std::string> found;
  const int count = FindReadings(reading.number, index, {}, 5, [&](std::string_view text) {
    found.emplace_back(text);
    return true;
  });
  // Six pieces of three and two kept digits at best: 3^6 readings of each
  // shape; the first five alphabetically.
  EXPECT_EQ(count, 5);
  EXPECT_EQ(found,
            (std::vector<std::string>{"ACT-ACT-ACT-ACT-ACT-ACT-22", "ACT-ACT-ACT-ACT-ACT-BAT-22",
                                      "ACT-ACT-ACT-ACT-ACT-CAT-22", "ACT-ACT-ACT-ACT-BAT-ACT-22",
                                      "ACT-ACT-ACT-ACT-BAT-BAT-22"}));
}

}  // namespace
}  // namespace lexiphon
