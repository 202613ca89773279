#include "listings/word_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "listings/file_listing.h"
#include "listings/printer_listing.h"
#include "support/listings.h"
#include "support/test_program.h"

namespace lexiphon {
namespace {

using testing::ExpectedWord;
using testing::ExpectedWordTotal;
using testing::PrepareNumber;
using testing::TestProgram;

// Records everything written, and how the writes are grouped into output
// operations when the listing runs it as a failing channel.
class RecordingChannel final : public OutputChannel {
 public:
  void BeginOperation() override { operations.emplace_back(); }
  void WriteText(std::string_view text) override { Record(text, false); }
  void WriteLine(std::string_view text) override { Record(text, true); }
  bool IsOpen() const override { return false; }
  void Close() override {}

  std::string stream;  // line ends as '\n'
  std::vector<std::string> texts;
  std::vector<std::vector<std::string>> operations;  // "text" or "text\n"
  int failAtOperation = -1;  // fails the first write of that operation, once
  int failAtWrite = 0;       // which write of that operation fails

 private:
  void Record(std::string_view text, bool lineEnd) {
    if (!operations.empty() && static_cast<int>(operations.size()) - 1 == failAtOperation &&
        static_cast<int>(operations.back().size()) == failAtWrite) {
      failAtOperation = -1;
      throw OutputFailure{61};
    }
    std::string entry(text);
    if (lineEnd) entry += '\n';
    texts.emplace_back(text);
    stream += entry;
    if (!operations.empty()) operations.back().push_back(entry);
  }
};

struct WordListFixture {
  TestProgram test;
  Program& program = test.program;

  explicit WordListFixture(std::string_view digits) { PrepareNumber(program, digits); }
};

TEST(LetterTable, HoldsTheDial) {
  TestProgram test;
  LoadLetterTable(test.program);
  const LetterTable& table = test.program.letterTable;
  std::string letters;
  for (int digit = 2; digit <= 9; ++digit) {
    for (int rank = 0; rank <= 2; ++rank) letters += table.At(digit, rank);
  }
  EXPECT_EQ(letters, "ABCDEFGHIJKLMNOPRSTUVWXY");
  for (int rank = 0; rank <= 2; ++rank) {
    EXPECT_EQ(table.At(0, rank), '0');
    EXPECT_EQ(table.At(1, rank), '1');
  }
  // Stored rank-major: the ten cells of rank 0 come first.
  EXPECT_EQ(table.cells[2], 'A');
  EXPECT_EQ(table.cells[12], 'B');
  EXPECT_EQ(table.cells[29], 'Y');
}

struct PlanCase {
  const char* digits;
  std::int16_t fixedCount;
  std::int16_t wordTotal;
  const char* verb;
  const char* noun;
  const char* rankLimits;
};

TEST(PlanWords, EveryFixedCount) {
  const PlanCase cases[] = {
      {"2345678", 0, 2187, "are", "words", "2222222"},
      {"5551234", 1, 729, "are", "words", "2220222"},
      {"5511234", 2, 243, "are", "words", "2200222"},
      {"1002345", 3, 81, "are", "words", "0002222"},
      {"9101099", 4, 27, "are", "words", "2000022"},
      {"1001023", 5, 9, "are", "words", "0000022"},
      {"1001012", 6, 3, "are", "words", "0000002"},
      {"1001010", 7, 1, "is", "word", "0000000"},
      {"0000000", 7, 1, "is", "word", "0000000"},
  };
  TestProgram test;
  for (const PlanCase& c : cases) {
    // PrepareNumber plans the words: one plan, rewritten for every number.
    PrepareNumber(test.program, c.digits);
    const WordPlan& plan = test.program.wordPlan;
    EXPECT_EQ(plan.fixedCount, c.fixedCount) << c.digits;
    EXPECT_EQ(plan.wordTotal, c.wordTotal) << c.digits;
    EXPECT_EQ(plan.verb, c.verb) << c.digits;
    EXPECT_EQ(plan.noun, c.noun) << c.digits;
    std::string limits;
    for (std::int16_t limit : plan.rankLimit) limits += std::to_string(limit);
    EXPECT_EQ(limits, c.rankLimits) << c.digits;
  }
}

// The plan is the letter table's: a key of four letters counts four.
TEST(PlanWords, FollowsTheLetterTable) {
  TestProgram test;
  PrepareNumber(test.program, "7790012");
  test.program.letterTable = DialTable(Dial::Modern);
  PlanWords(test.program);
  const WordPlan& plan = test.program.wordPlan;
  EXPECT_EQ(plan.fixedCount, 3);
  EXPECT_EQ(plan.wordTotal, 4 * 4 * 4 * 3);
  EXPECT_EQ(plan.rankLimit, (std::array<int, 7>{3, 3, 3, 0, 0, 0, 2}));
}

TEST(ListHeader, ThreeOperations) {
  struct Case {
    const char* digits;
    const char* line;
  };
  const Case cases[] = {
      {"5551234", "Here are the 729 words representing telephone number 555-1234:"},
      {"1001010", "Here is the 1 word representing telephone number 100-1010:"},
      {"2345678", "Here are the 2187 words representing telephone number 234-5678:"},
  };
  for (const Case& c : cases) {
    WordListFixture fixture(c.digits);
    RecordingChannel out;
    ListingChannel channel(out, fixture.program.Layer(), kListFilePlaces);
    WriteListHeader(fixture.program, channel);
    EXPECT_EQ(out.stream, std::string(c.line) + "\n\n");
    ASSERT_EQ(out.operations.size(), 3U) << c.digits;
    EXPECT_EQ(out.operations[0].back(), " representing telephone ");
    EXPECT_EQ(out.operations[1].front(), "number ");
    EXPECT_EQ(out.operations[1].back(), ":\n");
    EXPECT_EQ(out.operations[2], std::vector<std::string>{"\n"});
  }
}

struct EnumerationCase {
  const char* digits;
  int count;
  const char* first;
  const char* last;
};

class EnumerationTest : public ::testing::TestWithParam<EnumerationCase> {};

// The screen form of the channel: the words, their order and their lines.
TEST_P(EnumerationTest, WordsInDialOrderSixToALine) {
  const EnumerationCase& c = GetParam();
  WordListFixture fixture(c.digits);
  RecordingChannel out;
  ListingChannel channel(out);
  int wordCounter = 0;
  EnumerateWords(fixture.program, channel, wordCounter);

  EXPECT_EQ(wordCounter, c.count);
  EXPECT_EQ(fixture.program.wordPlan.wordTotal, c.count);
  std::string expected;
  for (int k = 0; k < c.count; ++k) {
    expected += ExpectedWord(c.digits, k) + "     ";
    if ((k + 1) % 6 == 0) expected += '\n';
  }
  EXPECT_EQ(out.stream, expected);
  EXPECT_EQ(out.stream.substr(0, 7), c.first);
  EXPECT_EQ(out.stream.substr(out.stream.size() - 12, 7), c.last);
  EXPECT_NE(out.stream.back(), '\n') << "the last line is left open for the listing's closing";
  for (const std::string& text : out.texts) {
    if (text != "     " && !text.empty()) {
      ASSERT_EQ(text.size(), 1U) << "one text per letter";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EnumerateWords, EnumerationTest,
                         ::testing::Values(EnumerationCase{"2345678", 2187, "ADGJMPT", "CFILOSV"},
                                           EnumerationCase{"5551234", 729, "JJJ1ADG", "LLL1CFI"},
                                           EnumerationCase{"1001023", 9, "10010AD", "10010CF"},
                                           EnumerationCase{"1001010", 1, "1001010", "1001010"},
                                           EnumerationCase{"7979797", 2187, "PWPWPWP", "SYSYSYS"}),
                         [](const auto& info) { return std::string(info.param.digits); });

TEST(EnumerateWords, FirstWordsOfTheDialOrder) {
  WordListFixture fixture("2345678");
  RecordingChannel out;
  ListingChannel channel(out);
  int wordCounter = 0;
  EnumerateWords(fixture.program, channel, wordCounter);
  EXPECT_EQ(out.stream.substr(0, 48), "ADGJMPT     ADGJMPU     ADGJMPV     ADGJMRT     ");
  EXPECT_EQ(std::count(out.stream.begin(), out.stream.end(), '\n'), 364);
}

// The word counter runs on from the listing's own value, and the step after
// each word sees the word complete, its line end included.
TEST(EnumerateWords, StepAfterEveryWord) {
  WordListFixture fixture("5511234");
  RecordingChannel out;
  ListingChannel channel(out);
  int wordCounter = 0;
  int steps = 0;
  EnumerateWords(fixture.program, channel, wordCounter, [&] {
    ++steps;
    EXPECT_EQ(wordCounter, steps);
    const bool lineEnded = out.stream.back() == '\n';
    EXPECT_EQ(lineEnded, wordCounter % 6 == 0) << wordCounter;
    EXPECT_EQ(out.stream.size(), static_cast<std::size_t>(12 * steps + steps / 6));
  });
  EXPECT_EQ(steps, 243);
}

// Through a failing channel every word is two operations, and every sixth
// word is followed by a line end of its own.
TEST(EnumerateWords, OutputOperationsOfEachWord) {
  WordListFixture fixture("1001023");
  RecordingChannel out;
  ListingChannel channel(out, fixture.program.Layer(), kListFilePlaces);
  int wordCounter = 0;
  EnumerateWords(fixture.program, channel, wordCounter);

  using Group = std::vector<std::string>;
  const std::vector<Group> expected = {
      {"1", "0", "0", "1"},
      {"0", "A", "D", "     "},
      {"1", "0", "0", "1"},
      {"0", "A", "E", "     "},
      {"1", "0", "0", "1"},
      {"0", "A", "F", "     "},
      {"1", "0", "0", "1"},
      {"0", "B", "D", "     "},
      {"1", "0", "0", "1"},
      {"0", "B", "E", "     "},
      {"1", "0", "0", "1"},
      {"0", "B", "F", "     "},
      {"\n"},
      {"1", "0", "0", "1"},
      {"0", "C", "D", "     "},
      {"1", "0", "0", "1"},
      {"0", "C", "E", "     "},
      {"1", "0", "0", "1"},
      {"0", "C", "F", "     "},
  };
  EXPECT_EQ(out.operations, expected);
}

// A failed operation runs again from its start and the enumeration goes on
// after it, its counters untouched: the groups hold everything a retry needs.
TEST(EnumerateWords, RetryRepeatsTheFailedGroupOnly) {
  struct Case {
    int operation;
    int write;
  };
  // Word w's letters are operations 2(w-1) + (w-1)/6 and the one after it.
  // 0: the first letters of word 1; 2: those of word 2, at the fourth
  // letter; 25: the line end after word 12; 29: the last letters of word 14,
  // at the gap; 1: the last letters of word 1, at the third letter.
  const Case cases[] = {{0, 0}, {2, 3}, {25, 0}, {29, 3}, {1, 2}};
  for (const Case& c : cases) {
    WordListFixture fixture("5511234");
    int retries = 0;
    fixture.program.failure.activeRecovery = ActiveRecovery::Disk;
    fixture.program.failure.diskRecoveryScreen = [&] {
      ++retries;
      RetryFailedOperation(fixture.program.failure);
    };
    RecordingChannel out;
    out.failAtOperation = c.operation;
    out.failAtWrite = c.write;
    ListingChannel channel(out, fixture.program.Layer(), kListFilePlaces);
    int wordCounter = 0;
    EnumerateWords(fixture.program, channel, wordCounter);

    EXPECT_EQ(retries, 1) << c.operation;
    EXPECT_EQ(wordCounter, 243);
    // The failed attempt left a partial group behind; the retry is the next
    // group and holds the whole operation.
    ASSERT_EQ(out.operations[c.operation].size(), static_cast<std::size_t>(c.write));
    std::vector<std::vector<std::string>> withoutFailed = out.operations;
    withoutFailed.erase(withoutFailed.begin() + c.operation);
    WordListFixture plain("5511234");
    RecordingChannel reference;
    ListingChannel referenceChannel(reference, plain.program.Layer(), kListFilePlaces);
    int referenceCounter = 0;
    EnumerateWords(plain.program, referenceChannel, referenceCounter);
    EXPECT_EQ(withoutFailed, reference.operations) << c.operation;
  }
}

// Each kind of operation reports its own place, in the listings' own tables,
// when no recovery screen takes the failure.
TEST(WordList, EachOperationFailsAtItsOwnPlace) {
  struct Case {
    const ListingPlaces& places;
    int operation;  // counted from the header's first part
    const char* address;
  };
  const Case cases[] = {
      {kListFilePlaces, 0, "0001:0002"}, {kListFilePlaces, 1, "0001:0003"},
      {kListFilePlaces, 2, "0001:0004"}, {kListFilePlaces, 3, "0001:0005"},
      {kListFilePlaces, 4, "0001:0006"}, {kListFilePlaces, 3 + 12, "0001:0007"},
      {kPrinterPlaces, 0, "0002:0001"},  {kPrinterPlaces, 1, "0002:0002"},
      {kPrinterPlaces, 2, "0002:0003"},  {kPrinterPlaces, 3, "0002:0004"},
      {kPrinterPlaces, 4, "0002:0005"},  {kPrinterPlaces, 3 + 12, "0002:0006"},
  };
  for (const Case& c : cases) {
    WordListFixture fixture("2345678");
    RecordingChannel out;
    out.failAtOperation = c.operation;
    ListingChannel channel(out, fixture.program.Layer(), c.places);
    int wordCounter = 0;
    EXPECT_THROW(
        {
          WriteListHeader(fixture.program, channel);
          EnumerateWords(fixture.program, channel, wordCounter);
        },
        ProgramEnd);
    bool found = false;
    for (int row = 1; row <= kTextAreaRows; ++row) {
      if (fixture.program.console.screen().RowText(row).find(
              std::string("Disk full in line 0 of module LEXIPHON at address ") + c.address) !=
          std::string::npos) {
        found = true;
      }
    }
    EXPECT_TRUE(found) << c.address;
  }
}

}  // namespace
}  // namespace lexiphon
