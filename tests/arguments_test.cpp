// The interactive program's arguments: what each list asks for, and the answers with
// their exit statuses on real streams.
#include "session/arguments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace lexiphon {
namespace {

// One argument list with the request and the refused text that ReadArguments must give for it.
struct LineCase {
  std::vector<const char*> arguments;  // after the program's name
  ArgumentRequest request;
  std::string refused;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in LineCase's namespace;
// failure messages then quote the arguments instead of dumping the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.arguments.size() << " arguments";
  for (const char* argument : c.arguments) *out << " \"" << argument << '"';
}

class ArgumentsReading : public ::testing::TestWithParam<LineCase> {};

TEST_P(ArgumentsReading, TellsWhatIsAskedFor) {
  const LineCase& c = GetParam();
  std::vector<const char*> argv = {"lexiphon"};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  // Ends the list with a null pointer as main's argv does. The count passed below leaves it out:
  // for an empty case argv holds two entries and argc is 1.
  argv.push_back(nullptr);
  const Arguments arguments = ReadArguments(static_cast<int>(argv.size()) - 1, argv.data());
  EXPECT_EQ(arguments.request, c.request);
  EXPECT_EQ(arguments.refused, c.refused);
}

using Request = ArgumentRequest;

// In the C1 case the literal is split before 2J because a hex escape takes in every hex digit
// after it, so the 2 would join \x9b. The last case keeps C2 A0, whose second byte lies just past
// the C1 range 80 to 9F, but expects '?' for the final C2, which has no byte after it.
INSTANTIATE_TEST_SUITE_P(
    Lists, ArgumentsReading,
    ::testing::Values(LineCase{{}, Request::Run, ""}, LineCase{{"--help"}, Request::Help, ""},
                      LineCase{{"--version"}, Request::Version, ""},
                      // Only the exact words: no short forms, no abbreviations.
                      LineCase{{"-h"}, Request::Refuse, "-h"},
                      LineCase{{"--hel"}, Request::Refuse, "--hel"},
                      LineCase{{"--help=x"}, Request::Refuse, "--help=x"},
                      LineCase{{"--"}, Request::Refuse, "--"}, LineCase{{""}, Request::Refuse, ""},
                      LineCase{{"5551234"}, Request::Refuse, "5551234"},
                      // An answer takes no company; the extra argument is named.
                      LineCase{{"--help", "extra"}, Request::Refuse, "extra"},
                      LineCase{{"--version", "--help"}, Request::Refuse, "--help"},
                      LineCase{{"extra", "--help"}, Request::Refuse, "extra"},
                      // Control characters never reach the terminal, C1 ones in
                      // UTF-8 neither; other UTF-8 letters stay.
                      LineCase{{"\x1b[2J\a"}, Request::Refuse, "?[2J?"},
                      LineCase{{"a\x7f\tb"}, Request::Refuse, "a??b"},
                      LineCase{{"x\xc2\x9b"
                                "2J"},
                               Request::Refuse,
                               "x?2J"},
                      LineCase{
                          {"caf\xc3\xa9\xc2\xa0!\xc2"}, Request::Refuse, "caf\xc3\xa9\xc2\xa0!?"}));

// A process can be started with an empty argument list; argc is then 0 and argv[0] is null, so the
// answer has to come from argc before any entry is read.
TEST(ArgumentsReading, RunsWithoutEvenTheProgramName) {
  const char* argv[] = {nullptr};
  EXPECT_EQ(ReadArguments(0, argv).request, Request::Run);
}

// A descriptor of a temporary file, read back after the answer.
struct Captured {
  // tmpfile's file is deleted when it is closed, so the unique_ptr's deleter also cleans up after
  // each case.
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file{std::tmpfile(), &std::fclose};

  int fd() const { return fileno(file.get()); }

  std::string Text() const {
    // The answer was written through the descriptor, which shares its file offset with this
    // stream; without the rewind, reading would start behind the text and find nothing.
    std::rewind(file.get());
    std::string text;
    // c is an int so that EOF stays distinct from a byte of value 0xFF.
    for (int c; (c = std::fgetc(file.get())) != EOF;) text += static_cast<char>(c);
    return text;
  }
};

struct AnswerCase {
  ArgumentRequest request;
  const char* refused;
  int status;
  std::string out;
  std::string err;
};

// Compares both streams in full for each case, so an answer that also leaks onto the other stream
// fails.
TEST(ArgumentsAnswer, WritesEachAnswerToItsStreamWithItsStatus) {
  const std::string usage(UsageText());
  const AnswerCase cases[] = {
      {Request::Help, "", 0, usage, ""},
      {Request::Version, "", 0, VersionText(), ""},
      {Request::Refuse, "-x", 2, "", "lexiphon: unexpected argument '-x'\n" + usage},
  };
  for (const AnswerCase& c : cases) {
    // Fresh files for each case, or the text of the earlier answers would still be in them.
    Captured out, err;
    EXPECT_EQ(AnswerArguments({c.request, c.refused}, out.fd(), err.fd()), c.status);
    EXPECT_EQ(out.Text(), c.out);
    EXPECT_EQ(err.Text(), c.err);
  }
}

// /dev/full opens normally but fails every write with ENOSPC, which gives the message expected
// below; systems without that device skip the test.
TEST(ArgumentsAnswer, AnAnswerThatCannotBeWrittenFails) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> full(std::fopen("/dev/full", "w"),
                                                          &std::fclose);
  if (!full) GTEST_SKIP() << "no /dev/full on this machine";
  for (ArgumentRequest request : {Request::Help, Request::Version}) {
    Captured err;
    EXPECT_EQ(AnswerArguments({request, ""}, fileno(full.get()), err.fd()), 1);
    EXPECT_EQ(err.Text(), "lexiphon: cannot write the answer: No space left on device\n");
  }
}

TEST(ArgumentsAnswer, VersionNamesTheProgramAndARelease) {
  const std::string text = VersionText();
  const std::string prefix = "lexiphon ";
  // An assertion that stops the test, because the substr below relies on the prefix and the line
  // end being there. For a text of "lexiphon 1.2" and a newline, 13 characters, it takes 13 - 9 -
  // 1 = 3 of them: "1.2".
  ASSERT_TRUE(text.starts_with(prefix) && text.ends_with('\n')) << text;
  const std::string release = text.substr(prefix.size(), text.size() - prefix.size() - 1);
  EXPECT_EQ(release.find_first_not_of("0123456789."), std::string::npos) << text;
  // The search for a dot comes first: on an empty release it fails and front(), which needs a
  // character, is not called.
  EXPECT_TRUE(release.find('.') != std::string::npos && release.front() != '.') << text;
}

TEST(ArgumentsAnswer, UsageFitsAnEightyColumnTerminal) {
  std::istringstream usage{std::string(UsageText())};
  int lines = 0;
  for (std::string line; std::getline(usage, line); ++lines) {
    // Bytes equal columns here only because the next check holds each line to printable ASCII; 79
    // leaves the last column of the terminal free.
    EXPECT_LE(line.size(), 79u) << line;
    for (char c : line) EXPECT_TRUE(c >= 32 && c < 127) << line;
  }
  // Short enough to read on one 24-row screen, with the prompt after it.
  EXPECT_LE(lines, 23);
}

}  // namespace
}  // namespace lexiphon
