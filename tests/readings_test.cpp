// How `lexiphon words` and `lexiphon rank` rank readings, on a small
// dictionary in scowl's layout: the cost of each reading against the
// others, names and abbreviations, short words, the words left out, typed
// letters, separators as typed, both dials, and the order of numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_runs.h"

namespace lexiphon {
namespace {

using testing::CommandResult;
using testing::DictionaryFile;
using testing::RunCommandLine;
using testing::ScowlDirectory;

// A few words of each kind and class, in the files scowl keeps them in.
// Capitalised lines in a words list are names there, not words.
const ScowlDirectory& Scowl() {
  static const ScowlDirectory scowl({
      {"english-words.10",
       "a\ni\nx\nmy\napple\ngot\njunk\nquit\nnow\nask\nflower\nflowers\nlowers\nlower\nsuit\n"
       "shit\nThe\n"},
      {"english-words.20", "cash\nbash\n"},
      {"english-words.35", "ya\nmow\n"},
      {"american-words.50", "pug\n"},
      {"english-words.95", "elm\nyeps\ngmt\ncafé\n"},
      {"english-upper.50", "Gary\nTony\n"},
      {"english-abbreviations.50", "GMT\n"},
  });
  return scowl;
}

CommandResult Words(std::vector<std::string> args) {
  args.insert(args.begin(), {"words", "--dict", Scowl().path()});
  return RunCommandLine(args);
}

TEST(Readings, CheapestFirst) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      // A common word with a digit kept beats a cover by two rare words,
      // and a rare word costs more than the digits it covers.
      {{"--all", "--scores", "3569377"},
       "FLOWERS\t4\n3-LOWERS\t10\nFLOWER-7\t10\n3-LOWER-7\t16\n35-MY-377\t37\n356-YEPS\t48\n"
       "ELM-9377\t54\nELM-YEPS\t60\n"},
      // A name beats keeping its digits; --no-names leaves it out.
      {{"--max", "3", "--scores", "2754279"}, "ASK-GARY\t21\nASK-4279\t28\nASK-I-279\t34\n"},
      {{"--no-names", "--max", "1", "2754279"}, "ASK-4279\n"},
      // An abbreviation costs more than a common word, and than digits; a
      // word in several lists keeps its cheapest cost (GMT, 95 or an
      // abbreviation of 50).
      {{"--max", "3", "--scores", "4685865"}, "GOT-JUNK\t8\n468-JUNK\t22\nGMT-JUNK\t25\n"},
      // Common words before names; equal costs in alphabetical order.
      {{"--max", "5", "7848669"}, "QUIT-NOW\nSUIT-NOW\nQUIT-MOW\nSUIT-MOW\nQUIT-6-MY\n"},
      // The classic dial has no Q.
      {{"--dial", "classic", "--max", "1", "7848669"}, "SUIT-NOW\n"},
      // Two-letter words of the commonest classes, one-letter A and I.
      {{"--max", "2", "--scores", "6927753"}, "MY-APPLE\t11\n69-APPLE\t16\n"},
      {{"2"}, "A\n"},
      {{"--min-length", "2", "2-69"}, "2-MY\n"},
      // Separators stand where they were typed, between the pieces.
      {{"--keep", "4", "--max", "1", "1 (800) 356-9377"}, "1 (800) FLOWERS\n"},
      {{"--keep", "4", "--max", "1", "+1 800 356 9377"}, "+1 800 FLOWERS\n"},
      {{"--max", "2", "3569-377"}, "FLOWERS\n3-LOWERS\n"},
      // Typed letters are printed as typed, joined to the words beside them:
      // however they split into words, one reading.
      {{"--all", "1-800-FLOWERS"}, "1-800-FLOWERS\n"},
      {{"--all", "FLOWER7"}, "FLOWERS\nFLOWER-7\n"},
      // The text as typed is a reading only where a word makes it.
      {{"--all", "--keep", "1", "7FLOWERX"}, "7-FLOWERX\n7FLOWERX\n"},
      // Offensive words only when asked for.
      {{"--offensive", "--max", "1", "7448"}, "SHIT\n"},
  };
  for (const Case& c : cases) {
    const CommandResult result = Words(c.args);
    EXPECT_EQ(result.out, c.out) << c.args.back();
    EXPECT_EQ(result.err, "") << c.args.back();
    EXPECT_EQ(result.status, 0) << c.args.back();
  }
}

// What no reading can hold gives none: status 1, as grep finding nothing.
TEST(Readings, NoneFound) {
  for (const char* number : {"9", "88", "1-0", "9-8"}) {
    const CommandResult result = Words({number});
    EXPECT_EQ(result.out, "") << number;
    EXPECT_EQ(result.status, 1) << number;
  }
  // YA is of a class too rare for a two-letter word; X is no one-letter one.
  EXPECT_EQ(Words({"--min-length", "2", "92"}).status, 1);
  // The text as typed without a word is no reading.
  EXPECT_EQ(Words({"--min-length", "7", "FLOWERX"}).status, 1);
  // The offensive words are left out of every reading.
  const CommandResult offensive = Words({"--all", "7448"});
  EXPECT_EQ(offensive.out.find("SHIT"), std::string::npos) << offensive.out;
  EXPECT_NE(offensive.out, "");
}

TEST(Readings, ExcludedWordsLeaveThemOut) {
  DictionaryFile excluded("# the user's own\nFLOWERS\n  lower \n");
  const CommandResult result = Words({"--exclude", excluded.path(), "--all", "3569377"});
  EXPECT_EQ(result.out, "3-LOWERS\nFLOWER-7\n35-MY-377\n356-YEPS\nELM-9377\nELM-YEPS\n");
  const CommandResult missing = Words({"--exclude", "/nonexistent/words", "3569377"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "lexiphon: cannot read the words to exclude '/nonexistent/words': No such file or "
            "directory\n");
}

TEST(Rank, NumbersByTheirBestReading) {
  const std::vector<std::string> rank = {"rank", "--dict", Scowl().path()};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = rank;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // Equal costs keep the input's order; a number without a reading is left
  // out.
  const CommandResult ranked = RunCommandLine(with({"6927753", "88", "7848669", "4685865"}));
  EXPECT_EQ(ranked.out, "7848669\tQUIT-NOW\t8\n4685865\tGOT-JUNK\t8\n6927753\tMY-APPLE\t11\n");
  EXPECT_EQ(ranked.status, 0);
  // From the standard input, a bad line named and passed over; --max keeps
  // the best.
  const CommandResult input =
      RunCommandLine(with({"--max", "2"}), "6927753\n555-abc\n\n1-800-356-9377\n4685865\n");
  EXPECT_EQ(input.out, "4685865\tGOT-JUNK\t8\n1-800-356-9377\t1-800-FLOWERS\t10\n");
  EXPECT_EQ(input.err,
            "lexiphon: line 2: '555-abc' is not a telephone number: a lower-case letter at "
            "column 5 ('a'): letters are capitals\n");
  EXPECT_EQ(input.status, 2);
  EXPECT_EQ(RunCommandLine(with({"88"})).status, 1);
}

TEST(Readings, DictionaryLines) {
  // A byte order mark, a blank or a CR at the end still leave the word.
  DictionaryFile dictionary("\xEF\xBB\xBFpainter\nflowers \r\njunk\t\n");
  for (const auto& [number, out] : std::vector<std::pair<std::string, std::string>>{
           {"7246837", "PAINTER\n"}, {"3569377", "FLOWERS\n"}, {"5865", "JUNK\n"}}) {
    const CommandResult result = RunCommandLine({"words", "--dict", dictionary.path(), number});
    EXPECT_EQ(result.out, out) << number;
  }
}

TEST(Readings, Errors) {
  DictionaryFile empty("\n\n");
  ScowlDirectory noLists(std::map<std::string, std::string>{{"README", "no lists here\n"}});
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"words", "--dict", empty.path(), "2"},
       "the dictionary '" + empty.path() + "' holds no words"},
      {{"words", "--dict", noLists.path(), "2"}, "no scowl word lists in '" + noLists.path() + "'"},
      {{"words", "--max", "99999999999999999999", "2"},
       "words: --max 99999999999999999999 is too large (at most 2147483647) (lexiphon words "
       "--help lists the options)"},
      {{"rank", "--keep", "x", "2"},
       "rank: --keep takes a number of 0 or more, not 'x' (lexiphon rank --help lists the "
       "options)"},
      {{"words", "--dict", Scowl().path(), "--keep", "20", "724-6837"},
       "--keep 20 is more than the 7 digits of '724-6837'"},
      {{"words", "--dict", Scowl().path(), " "}, "a blank number is no telephone number"},
      {{"words", "--dict", Scowl().path(), "( )"},
       "'( )' is not a telephone number: it has no digit"},
      {{"words", "--dict", Scowl().path(), "555*1"},
       "'555*1' is not a telephone number: '*' at column 4 is no digit, capital letter or "
       "separator (blank - . / ( ) +)"},
      {{"words", "--dict", Scowl().path(),
        "5\x9b"
        "5"},
       "'5?5' is not a telephone number: the byte 0x9B at column 2 is no digit, capital letter "
       "or separator (blank - . / ( ) +)"},
      {{"words", "--dict", Scowl().path(), std::string(21, '2')},
       "'" + std::string(21, '2') + "' is not a telephone number: it has 21 digits, at most 20"},
      {{"words", "--dict", Scowl().path(), "--dial", "classic", "7Q"},
       "the classic dial has no Q (--dial modern has 7 = PQRS and 9 = WXYZ)"},
  };
  for (const Case& c : cases) {
    const CommandResult result = RunCommandLine(c.args);
    EXPECT_EQ(result.err, "lexiphon: " + c.err + "\n") << c.args.back();
    EXPECT_EQ(result.status, 2) << c.args.back();
    EXPECT_EQ(result.out, "") << c.args.back();
  }
}

}  // namespace
}  // namespace lexiphon
