// `lexiphon list` and `lexiphon number`: the listing's words in the
// listing's order, what stays where it stands, the pronounceable filter on a
// small dictionary of the test's, the round trip back to digits, and the
// errors and exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "commands/commands.h"
#include "listings/word_list.h"
#include "support/command_runs.h"
#include "support/listings.h"
#include "support/test_program.h"

namespace lexiphon {
namespace {

using testing::CommandResult;
using testing::DictionaryFile;
using testing::Lines;
using testing::RunCommandLine;

// The words as the listings write them, from the listings' own code.
class WordCollector final : public TextChannel {
 public:
  // Pieces may come letter by letter or in larger parts. They are joined until seven characters
  // are together, and then "ADGJMPT" is stored as "ADG-JMPT". The gap of five blanks between words
  // is dropped first, or it would count towards the seven.
  void WriteText(std::string_view text) override {
    if (text != "     ") word_ += text;
    if (word_.size() == 7) {
      words.push_back(word_.substr(0, 3) + "-" + word_.substr(3));
      word_.clear();
    }
  }
  // Whole lines add nothing to the words, so the collector relies on the letters coming through
  // WriteText.
  void WriteLine(std::string_view) override {}
  std::vector<std::string> words;

 private:
  std::string word_;
};

TEST(ListCommand, TheListingsWordsInTheListingsOrder) {
  for (const char* digits : {"2345678", "5551234", "1001023", "1001010", "7979797"}) {
    testing::TestProgram test;
    testing::PrepareNumber(test.program, digits);
    WordCollector collector;
    ListingChannel channel(collector);
    int wordCounter = 0;
    EnumerateWords(test.program, channel, wordCounter);

    const std::string_view all(digits);
    const std::string number = std::string(all.substr(0, 3)) + "-" + std::string(all.substr(3));
    const CommandResult result = RunCommandLine({"list", "--dial", "classic", number});
    EXPECT_EQ(result.status, 0) << digits;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(Lines(result.out), collector.words) << digits;
    EXPECT_EQ(static_cast<int>(collector.words.size()), testing::ExpectedWordTotal(digits));
  }
}

TEST(ListCommand, WhatStaysWhereItStands) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // Separators, 0 and 1 stay; blanks at either end go.
      {{"list", "  (2) 1.0+3/ "},
       {"(A) 1.0+D/", "(A) 1.0+E/", "(A) 1.0+F/", "(B) 1.0+D/", "(B) 1.0+E/", "(B) 1.0+F/",
        "(C) 1.0+D/", "(C) 1.0+E/", "(C) 1.0+F/"}},
      // A capital fixes its place.
      {{"list", "2-LO"}, {"A-LO", "B-LO", "C-LO"}},
      // The two dials: today's keypad by default, the program's on asking.
      {{"list", "--dial", "classic", "7"}, {"P", "R", "S"}},
      {{"list", "7"}, {"P", "Q", "R", "S"}},
      {{"list", "--dial", "modern", "79"},
       {"PW", "PX", "PY", "PZ", "QW", "QX", "QY", "QZ", "RW", "RX", "RY", "RZ", "SW", "SX", "SY",
        "SZ"}},
      {{"list", "--dial=modern", "Q-0"}, {"Q-0"}},
      // Several numbers, one after the other.
      {{"list", "2", "10"}, {"A", "B", "C", "10"}},
  };
  for (const Case& c : cases) {
    const CommandResult result = RunCommandLine(c.args);
    EXPECT_EQ(result.status, 0) << c.args[1];
    EXPECT_EQ(Lines(result.out), c.lines) << c.args[1];
  }
}

TEST(ListCommand, TwentyDigitsStreamFromTheFirstWord) {
  // 3^20 words: the test reads only how they start.
  int pipes[2];
  ASSERT_EQ(::pipe2(pipes, O_CLOEXEC), 0);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const std::string number = "23456789234567892345";
  // Twenty letters and a newline make 21 bytes. The 22nd stays zero from the initialization and
  // ends the text when it is turned into a string below.
  char first[22] = {};
  // The reader closes after the first line, so the command ends quietly.
  std::thread reader([&] {
    // The read blocks until the command has written something. Closing this end afterwards is what
    // makes the command's later writes fail and so ends a run of about 3.5 billion words.
    ASSERT_EQ(::read(pipes[0], first, 21), 21);
    ::close(pipes[0]);
  });
  // The command runs on this thread while the reader runs beside it. With both on one thread,
  // either the read would wait for output that nobody produces or the full pipe would stop the
  // command.
  const int status = RunCommand({"list", number}, in, pipes[1], 2);
  // The reader fills the buffer, so it must have finished before the buffer is compared.
  reader.join();
  ::close(pipes[1]);
  ::close(in);
  EXPECT_EQ(std::string(first), "ADGJMPTWADGJMPTWADGJ\n");
  EXPECT_EQ(status, 0) << "a reader that goes away is no error";
}

TEST(ListCommand, PronounceableOnlyWithTheDictionarysRunsOfThree) {
  DictionaryFile dictionary("cat\nact\nBat\ncats\nfish's\nzap\n");
  struct Case {
    std::string number;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"228", {"ACT", "BAT", "CAT"}},
      {"2-28", {"A-CT", "B-AT", "C-AT"}},  // runs go across separators
      {"C28", {"CAT"}},                    // and take fixed letters in
      {"2287", {"BATS", "CATS"}},          // every run of three must be known
      {"3474", {}},                        // FISH's is no word: its runs are not there
  };
  for (const Case& c : cases) {
    const CommandResult result =
        RunCommandLine({"list", "--pronounceable", "--dict", dictionary.path(), c.number});
    EXPECT_EQ(Lines(result.out), c.lines) << c.number;
    EXPECT_EQ(result.status, c.lines.empty() ? 1 : 0) << c.number;
  }
  // Runs do not cross a 0 or a 1: no run of three is left to check.
  const CommandResult split =
      RunCommandLine({"list", "--pronounceable", "--dict", dictionary.path(), "22022"});
  EXPECT_EQ(Lines(split.out).size(), 81u);
  // Without a dictionary, the runs of the common words held built in.
  const CommandResult builtIn = RunCommandLine({"list", "--pronounceable", "2287"});
  for (const char* word : {"BATS", "CATS", "ACTS"}) {
    EXPECT_NE(builtIn.out.find(std::string(word) + "\n"), std::string::npos) << word;
  }
  EXPECT_EQ(builtIn.out.find("BBTP\n"), std::string::npos);
  // ZAP counts on the modern dial only.
  const CommandResult modern =
      RunCommandLine({"list", "--pronounceable", "--dict", dictionary.path(), "927"});
  EXPECT_EQ(Lines(modern.out), (std::vector<std::string>{"ZAP"}));
  const CommandResult classic = RunCommandLine(
      {"list", "--pronounceable", "--dial", "classic", "--dict", dictionary.path(), "2927"});
  EXPECT_EQ(Lines(classic.out), std::vector<std::string>{});
}

TEST(NumberCommand, LettersBackToDigitsAndRoundTrips) {
  EXPECT_EQ(RunCommandLine({"number", "1-800-PAINTER", "call me"}).out, "1-800-7246837\n2255 63\n");
  EXPECT_EQ(RunCommandLine({"number", "Quiz 9"}).out, "7849 9\n");
  // Every word that list gives dials the number it came from.
  for (const char* number : {"724-6837", "(555) 1234", "1-800-23-LO"}) {
    const CommandResult listed = RunCommandLine({"list", number});
    const CommandResult dialled = RunCommandLine({"number"}, listed.out);
    const std::string digits = RunCommandLine({"number", number}).out;
    const std::vector<std::string> lines = Lines(dialled.out);
    ASSERT_EQ(lines.size(), Lines(listed.out).size()) << number;
    for (const std::string& line : lines) ASSERT_EQ(line + "\n", digits) << number;
  }
}

TEST(Commands, ErrorsAndStatuses) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;
    std::string err;
  };
  const std::string classicQ =
      "the classic dial has no Q (--dial modern has 7 = PQRS and 9 = WXYZ)\n";
  const std::string lowerA = "a lower-case letter at column 3 ('a'): letters are capitals\n";
  const Case cases[] = {
      {{"list", "12a"}, "", 2, "", "lexiphon: '12a' is not a telephone number: " + lowerA},
      {{"list", "2", "12a", "3"},
       "",
       2,
       "A\nB\nC\nD\nE\nF\n",
       "lexiphon: '12a' is not a telephone number: " + lowerA},
      {{"list", "--dial", "classic", "Q"}, "", 2, "", "lexiphon: " + classicQ},
      {{"list", "123456789012345678901"},
       "",
       2,
       "",
       "lexiphon: '123456789012345678901' is not a telephone number: it has 21 digits, at most "
       "20\n"},
      {{"list", "--"}, "", 1, "", ""},  // no number on the input: nothing printed
      {{"list", "--", "-", "---"},
       "",
       2,
       "",
       "lexiphon: '-' is not a telephone number: it has no digit\nlexiphon: '---' is not a "
       "telephone number: it has no digit\n"},
      {{"list", "\x1b[2J"},
       "",
       2,
       "",
       "lexiphon: '?[2J' is not a telephone number: the byte 0x1B at column 1 is no digit, "
       "capital letter or separator (blank - . / ( ) +)\n"},
      // From the standard input: the line named, the others still done,
      // blank lines passed over.
      {{"list"},
       "2\n\n12x\r\n  \n0\n",
       2,
       "A\nB\nC\n0\n",
       "lexiphon: line 3: '12x' is not a telephone number: a lower-case letter at column 3 "
       "('x'): letters are capitals\n"},
      {{"number", "--dial", "classic"},
       "PAINTER\r\nQUIZ\n\nhello",
       2,
       "7246837\n\n43556\n",
       "lexiphon: line 2: " + classicQ},
      {{"number"}, "", 1, "", ""},
      // Usage errors: nothing done at all.
      {{"list", "--dial", "rotary", "2"},
       "",
       2,
       "",
       "lexiphon: list: --dial takes classic or modern, not 'rotary' (lexiphon list --help "
       "lists the options)\n"},
      {{"list", "--max", "3", "2"},
       "",
       2,
       "",
       "lexiphon: list: unknown option '--max' (lexiphon list --help lists the options)\n"},
      {{"number", "--dict", "x"},
       "",
       2,
       "",
       "lexiphon: number: unknown option '--dict' (lexiphon number --help lists the options)\n"},
      {{"words", "--max", "0", "2"},
       "",
       2,
       "",
       "lexiphon: words: --max takes a number of 1 or more, not '0' (lexiphon words --help "
       "lists the options)\n"},
      {{"words", "--keep"},
       "",
       2,
       "",
       "lexiphon: words: --keep needs a value (lexiphon words --help lists the options)\n"},
      {{"list", "--pronounceable", "--dict", "/nonexistent/words", "2"},
       "",
       2,
       "",
       "lexiphon: cannot read the dictionary '/nonexistent/words': No such file or directory "
       "(name one with --dict FILE or DIRECTORY)\n"},
      {{"list", "--pronounceable", "--dict", "/", "2"},
       "",
       2,
       "",
       "lexiphon: no scowl word lists in '/'\n"},
  };
  for (const Case& c : cases) {
    const CommandResult result = RunCommandLine(c.args, c.input);
    EXPECT_EQ(result.status, c.status) << c.args[0] << " " << c.args.size();
    EXPECT_EQ(result.out, c.out) << c.args[0] << " " << c.args.size();
    EXPECT_EQ(result.err, c.err) << c.args[0] << " " << c.args.size();
  }
}

TEST(Commands, HelpOfEachCommand) {
  for (const char* command : {"list", "words", "rank", "number"}) {
    const CommandResult result = RunCommandLine({command, "--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.starts_with(std::string("Usage: lexiphon ") + command + " [OPTIONS]"))
        << result.out;
    for (const std::string& line : Lines(result.out)) EXPECT_LE(line.size(), 79u) << line;
  }
  EXPECT_NE(RunCommandLine({"words", "--help"}).out.find("--min-length N"), std::string::npos);
}

TEST(Commands, OutputThatCannotBeWrittenIsAnError) {
  // On Linux this device accepts being opened but answers each write with "No space left on
  // device", so the error path runs without filling a disk.
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full on this machine";
  // The pipe catches the error message. It is short enough to fit the pipe's buffer, so it can be
  // read after the command has returned and no second thread is needed.
  int err[2];
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(RunCommand({"list", "2345678"}, in, full, err[1]), 2);
  ::close(err[1]);
  // The writing end is closed by now, so a command that printed nothing gives an end of file
  // instead of a read that waits for ever. One byte is held back to keep the text terminated.
  char message[200] = {};
  ASSERT_GT(::read(err[0], message, sizeof message - 1), 0);
  EXPECT_STREQ(message, "lexiphon: cannot write the results: No space left on device\n");
  ::close(err[0]);
  ::close(full);
  ::close(in);
}

}  // namespace
}  // namespace lexiphon
