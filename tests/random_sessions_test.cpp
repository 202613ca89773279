#include <gtest/gtest.h>

#include <random>

#include "support/listings.h"
#include "support/random_session.h"

namespace lexiphon {
namespace {

using testing::CheckListFileBytes;
using testing::RunWithRandomKeys;

// Thousands of whole runs with random keys and random host faults, from a
// fixed seed so that a failure can be replayed.
TEST(RandomSessions, EveryRunEndsCleanlyAndLeavesWholeListings) {
  std::mt19937 random(20261222);
  int listFiles = 0;
  int listings = 0;
  for (int run = 0; run < 2000; ++run) {
    std::vector<std::uint8_t> bytes(std::uniform_int_distribution<int>(0, 400)(random));
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    auto result = RunWithRandomKeys(bytes);
    ASSERT_EQ(result.status, 0) << "run " << run;
    ASSERT_EQ(result.fault, "") << "run " << run;
    listFiles += result.listFiles;
    listings += result.completeListings;
  }
  // The random keys must reach the file listing often enough to mean
  // something.
  EXPECT_GT(listFiles, 50);
  EXPECT_GT(listings, 50);
}

TEST(RandomSessions, ListFileCheckerTellsWholeListingsFromDamage) {
  std::string one = testing::ExpectedFileBytes("1001023");
  std::string other = testing::ExpectedFileBytes("5551234");
  EXPECT_EQ(CheckListFileBytes(""), "");
  EXPECT_EQ(CheckListFileBytes(one + other), "");
  EXPECT_EQ(CheckListFileBytes(one + other.substr(0, 700)), "");
  EXPECT_EQ(CheckListFileBytes(one + "Here ar"), "");
  EXPECT_EQ(CheckListFileBytes("Here is the 1 word representing tele"), "");
  EXPECT_EQ(CheckListFileBytes(other.substr(0, 52)), "") << "cut inside the number";
  EXPECT_NE(CheckListFileBytes("Here are the 5 words"), "") << "no such count";
  EXPECT_NE(CheckListFileBytes(one.substr(0, 100) + other), "") << "a cut listing followed by more";
  EXPECT_NE(CheckListFileBytes("junk" + one), "");
  std::string doubled = one;
  doubled.insert(120, "10010AD     ");
  EXPECT_NE(CheckListFileBytes(doubled), "") << "a word written twice";
}

}  // namespace
}  // namespace lexiphon
