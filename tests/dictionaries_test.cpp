// One reading of a dictionary into an index for each dial: each holds the
// words its dial spells, with the commonness of the files they came from,
// and a dictionary without a word is an error for all of them.
#include "engine/dictionaries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_runs.h"

namespace lexiphon {
namespace {

using testing::DictionaryFile;
using testing::ScowlDirectory;

DigitKey KeyOf(const std::string& digits) {
  DigitKey key = 0;
  for (char digit : digits) key = ExtendKey(key, digit - '0');
  return key;
}

std::vector<std::string> WordsOf(const DictionaryIndex& index, const std::string& digits) {
  std::vector<std::string> words;
  for (const IndexedWord& word : index.WordsOf(KeyOf(digits))) {
    words.emplace_back(index.Text(word));
  }
  return words;
}

TEST(Dictionaries, OneReadingIntoAnIndexForEachDial) {
  const ScowlDirectory scowl({{"english-words.10", "war\nzap\n"}, {"english-upper.50", "Paz\n"}});
  DictionaryIndex classic(DialTable(Dial::Classic)), modern(DialTable(Dial::Modern));
  DictionaryIndex* const indexes[] = {&classic, &modern};
  const DictionaryLoad load = LoadDictionary(scowl.path(), indexes);
  EXPECT_EQ(load.error, "");
  EXPECT_EQ(WordsOf(classic, "927"), std::vector<std::string>{"WAR"});
  EXPECT_EQ(WordsOf(modern, "927"), (std::vector<std::string>{"WAR", "ZAP"}));
  EXPECT_EQ(WordsOf(classic, "729"), std::vector<std::string>{});
  ASSERT_EQ(modern.WordsOf(KeyOf("729")).size(), 1u);
  EXPECT_EQ(modern.WordsOf(KeyOf("729"))[0].kind, WordKind::Name);
  EXPECT_EQ(modern.WordsOf(KeyOf("927"))[1].sizeClass, 0);
}

TEST(Dictionaries, NoWordIsAnErrorForEveryIndex) {
  const DictionaryFile empty("\n\n");
  DictionaryIndex classic(DialTable(Dial::Classic)), modern(DialTable(Dial::Modern));
  DictionaryIndex* const indexes[] = {&classic, &modern};
  const DictionaryLoad load = LoadDictionary(empty.path(), indexes);
  EXPECT_EQ(load.error, "the dictionary '" + empty.path() + "' holds no words");
  // Finished all the same: a lookup answers, with nothing.
  EXPECT_TRUE(modern.WordsOf(KeyOf("927")).empty());
  EXPECT_EQ(modern.size(), 0u);
}

}  // namespace
}  // namespace lexiphon
