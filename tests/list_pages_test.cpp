// A page of the list, made from its place: the same words in the same order
// as `lexiphon list` prints, from any place, on both dials, with typed
// letters, separators, 0 and 1; and the count of words.
#include "engine/list_pages.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/command_runs.h"

namespace lexiphon {
namespace {

using testing::Lines;
using testing::RunCommandLine;

TEST(ListPages, EveryPageIsTheListsSlice) {
  struct Case {
    const char* dial;
    const char* number;
  };
  const Case cases[] = {{"modern", "555-1234"}, {"classic", "555-1234"},  {"modern", "7979"},
                        {"classic", "7979"},    {"modern", "(2)3-LOST9"}, {"modern", "1-800-0101"},
                        {"classic", "2S7"},     {"modern", "+1 2/3.4"}};
  for (const Case& c : cases) {
    const std::vector<std::string> list =
        Lines(RunCommandLine({"list", "--dial", c.dial, c.number}).out);
    ASSERT_FALSE(list.empty()) << c.number;
    const Dial dial = std::string(c.dial) == "modern" ? Dial::Modern : Dial::Classic;
    const TelephoneNumber number = ReadTelephoneNumber(c.number, DialTable(dial)).number;
    EXPECT_EQ(SpellingCount(number, DialTable(dial)), list.size()) << c.number;
    // Pages of a few sizes, so that a page starts and ends anywhere in the
    // ranks' counting, the last page short.
    for (std::size_t size : {1u, 7u, 132u}) {
      for (std::size_t first = 0; first < list.size(); first += size) {
        const std::size_t end = std::min(list.size(), first + size);
        const std::vector<std::string> expected(list.begin() + first, list.begin() + end);
        EXPECT_EQ(SpellingsFrom(number, DialTable(dial), first, size), expected)
            << c.dial << " " << c.number << " from " << first;
      }
    }
    EXPECT_TRUE(SpellingsFrom(number, DialTable(dial), list.size(), 132).empty()) << c.number;
  }
}

TEST(ListPages, ALongNumbersCountAndLastWords) {
  const TelephoneNumber number =
      ReadTelephoneNumber("79797979797979797979", DialTable(Dial::Modern)).number;
  const std::uint64_t count = SpellingCount(number, DialTable(Dial::Modern));
  EXPECT_EQ(count, 1ull << 40);  // 4^20
  EXPECT_EQ(SpellingsFrom(number, DialTable(Dial::Modern), count - 2, 132),
            (std::vector<std::string>{"SZSZSZSZSZSZSZSZSZSY", "SZSZSZSZSZSZSZSZSZSZ"}));
  EXPECT_EQ(SpellingsFrom(number, DialTable(Dial::Modern), 0, 1),
            (std::vector<std::string>{"PWPWPWPWPWPWPWPWPWPW"}));
}

}  // namespace
}  // namespace lexiphon
