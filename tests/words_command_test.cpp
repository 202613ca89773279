// `lexiphon words` on a small dictionary of the test's: the readings and
// their order, --keep, --min-length, --max, fixed letters, both dials,
// several numbers, and what of a dictionary counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "lexicon/dictionary_index.h"
#include "lexicon/readings.h"
#include "lexicon/word_filter.h"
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
      {{"--keep=1"}, "(7) 24-6837", "(7) 2-HOVER\n(7) 2-INTER\n(7) 24-OVER\n"},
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
  // The classic dial, where ZAP is no word.
  const std::vector<std::string> words = {"words", "--dial", "classic", "--dict",
                                          dictionary.path()};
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
  EXPECT_EQ(input.err,
            "lexiphon: line 2: '12a' is not a telephone number: a lower-case letter at column 3 "
            "('a'): letters are capitals\n");
  EXPECT_EQ(input.status, 2);
  // One line on the input is one number: no header.
  EXPECT_EQ(RunCommandLine(with({"--max", "1"}), "724-6837\n").out, "PAINTER\n");
}

// The file is read in blocks (of 32 KiB where threads sift it, of 128 KiB
// else): a word cut by a block's end counts whole, and a line longer than a
// block is passed over.
TEST(WordsCommand, DictionaryReadInBlocks) {
  std::string text(128 * 1024 - 4, 'x');
  text[100] = '\n';
  text += "\npainter\n" + std::string(1536 * 1024, 'y') + "\nhover\nsaint";
  DictionaryFile dictionary(text);
  const CommandResult result = RunCommandLine({"words", "--dict", dictionary.path(), "724-6837"});
  EXPECT_EQ(result.out, "PAINTER\n72-HOVER\nSAINT-37\n");
  EXPECT_EQ(result.status, 0);
}

DigitKey KeyOf(const LetterTable& table, std::string_view word) {
  DigitKey key = 0;
  for (char c : word) key = ExtendKey(key, DigitOfLetter(table, c));
  return key;
}

std::vector<std::string_view> Texts(const DictionaryIndex& index,
                                    std::span<const IndexedWord> words) {
  std::vector<std::string_view> texts;
  for (const IndexedWord& word : words) texts.push_back(index.Text(word));
  return texts;
}

TEST(DictionaryIndex, WhatCounts) {
  const LetterTable& classic = DialTable(Dial::Classic);
  DictionaryIndex index(classic);
  // Case ignored and counted once; CR LF line ends; apostrophes, letters
  // outside ASCII, Q and Z on the classic dial, and short words of a plain
  // list never count.
  index.AddEntries("Paint\npaint\r\nSaint\nfish's\ncaf\xc3\xa9\nquiz\nzap\nat\nPAINT", {});
  // Of scowl's word lists only the lines in lower case; short words from the
  // commonest classes, and of one letter only A and I.
  index.AddEntries("The\nat\na\nb\ni\n", {0, WordKind::Word, true});
  index.AddEntries("be\n", {2, WordKind::Word, true});
  index.Finish();
  auto words = [&](std::string_view word) {
    return Texts(index, index.WordsOf(KeyOf(classic, word)));
  };
  using List = std::vector<std::string_view>;
  EXPECT_EQ(words("PAINT"), (List{"PAINT", "SAINT"}));
  EXPECT_EQ(words("AT"), (List{"AT"}));
  EXPECT_EQ(words("A"), (List{"A"}));  // not B, of the same key
  EXPECT_EQ(words("I"), (List{"I"}));
  for (const char* none : {"FISH", "CAF", "THE", "BE"}) EXPECT_EQ(words(none), List{}) << none;
  EXPECT_EQ(index.size(), 5u);
  // Only the keys asked for are kept.
  KeySet wanted;
  wanted.Add(KeyOf(classic, "SAINT"));
  DictionaryIndex some(classic, &wanted);
  some.AddEntries("paint\nhover\n", {});
  some.Finish();
  EXPECT_EQ(some.size(), 1u);
  EXPECT_EQ(Texts(some, some.WordsOf(KeyOf(classic, "PAINT"))),
            (std::vector<std::string_view>{"PAINT"}));
}

// A word in several lists is held once, at its cheapest; the offensive words
// are marked, the excluded ones never held.
TEST(DictionaryIndex, OneEntryAWordAtItsCheapest) {
  const LetterTable& modern = DialTable(Dial::Modern);
  WordFilter filter;
  filter.AddOffensiveWords();
  filter.AddWords("junk\n", WordFilter::Mark::Excluded);
  DictionaryIndex index(modern, nullptr, &filter);
  index.AddEntries("Gary\nshit\njunk\n", {4, WordKind::Name, false});
  index.AddEntries("gary\n", {9, WordKind::Word, true});
  index.AddEntries("GARY\n", {4, WordKind::Abbreviation, false});
  index.Finish();
  const std::span<const IndexedWord> gary = index.WordsOf(KeyOf(modern, "GARY"));
  ASSERT_EQ(gary.size(), 1u);
  EXPECT_EQ(gary[0].Cost(), WordCost(4, WordKind::Name, 4));
  const std::span<const IndexedWord> shit = index.WordsOf(KeyOf(modern, "SHIT"));
  ASSERT_EQ(shit.size(), 1u);
  EXPECT_TRUE(shit[0].offensive);
  EXPECT_TRUE(index.WordsOf(KeyOf(modern, "JUNK")).empty());
}

// Many words of one key, and every word many times: each held once, in
// alphabetical order, however the dictionary repeats them.
TEST(DictionaryIndex, ManyWordsOfOneKey) {
  const LetterTable& modern = DialTable(Dial::Modern);
  // Every word of ten letters from A, B and C is one key (2222222222).
  std::vector<std::string> words;
  for (int n = 0; n < 59049; ++n) {
    std::string word;
    for (int rest = n, i = 0; i < 10; ++i, rest /= 3) word += static_cast<char>('a' + rest % 3);
    words.push_back(word);
  }
  std::string text;
  for (int pass = 0; pass < 3; ++pass) {
    for (auto at = words.rbegin(); at != words.rend(); ++at) text += *at + "\n";
  }
  DictionaryIndex index(modern);
  index.AddEntries(text, {});
  index.Finish();
  const std::span<const IndexedWord> found = index.WordsOf(KeyOf(modern, "AAAAAAAAAA"));
  ASSERT_EQ(found.size(), words.size());
  EXPECT_EQ(index.size(), words.size());
  EXPECT_EQ(index.Text(found.front()), "AAAAAAAAAA");
  EXPECT_EQ(index.Text(found.back()), "CCCCCCCCCC");
  EXPECT_TRUE(std::is_sorted(
      found.begin(), found.end(),
      [&](const IndexedWord& a, const IndexedWord& b) { return index.Text(a) < index.Text(b); }));
}

// Twenty letter digits have far more readings than can be listed; the best
// come out first all the same, in order.
TEST(Readings, LongNumbersBestFirstWithoutListingThemAll) {
  const LetterTable& classic = DialTable(Dial::Classic);
  DictionaryIndex index(classic);
  index.AddEntries("act\nbat\ncat\nbad\ncad\nabe\n", {});
  index.Finish();
  const NumberReading reading = ReadTelephoneNumber("22822822822822822822", classic);
  ASSERT_EQ(reading.fault, NumberFault::None);
  std::vector<std::string> found;
  const int count = FindReadings(reading.number, index, {}, 5, [&](const Reading& text) {
    found.emplace_back(text.text);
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

// Every reading, in order, however many: the same as the first few taken
// in one go, from a search that holds only a window of them at a time.
TEST(Readings, EveryReadingInOrderAWindowAtATime) {
  const LetterTable& modern = DialTable(Dial::Modern);
  DictionaryIndex index(modern);
  index.AddEntries("act\nbat\ncat\nbad\ncad\nabe\nbe\n", {});
  index.AddEntries("ad\na\n", {0, WordKind::Word, true});
  index.Finish();
  const NumberReading reading = ReadTelephoneNumber("2282-2322-8223-2232", modern);
  ASSERT_EQ(reading.fault, NumberFault::None);
  const auto readings = [&](int most) {
    std::vector<std::pair<int, std::string>> found;
    FindReadings(reading.number, index, {}, most, [&](const Reading& r) {
      found.emplace_back(r.cost, r.text);
      return true;
    });
    return found;
  };
  const auto every = readings(0);
  ASSERT_GT(every.size(), 5000u) << "more readings than one window holds";
  EXPECT_TRUE(std::is_sorted(every.begin(), every.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));
  std::set<std::string> distinct;
  for (const auto& [cost, text] : every) distinct.insert(text);
  EXPECT_EQ(distinct.size(), every.size());
  const auto first = readings(4500);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), every.begin()));
}

}  // namespace
}  // namespace lexiphon
