// Numbers of the standard input answered on several threads: the output
// and the messages exactly what one thread gives, in the input's order.
// (number turns its input a block at a time on one thread: see
// list_command_test.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_runs.h"

namespace lexiphon {
namespace {

using testing::CommandResult;
using testing::RunCommandLine;
using testing::ScowlDirectory;

// Some thousands of lines: numbers with and without readings, blank ones,
// bad ones, a last one without its line end.
std::string Input() {
  std::string input;
  for (int n = 0; n < 3000; ++n) {
    switch (n % 7) {
      case 3:
        input += "55-" + std::to_string(n) + "x\n";  // no telephone number
        break;
      case 5:
        input += "\n";
        break;
      default:
        input += std::to_string(2000000 + n * 7919 % 8000000) + "\n";
    }
  }
  return input + "2345678";
}

TEST(Batches, ThreadsGiveWhatOneThreadGives) {
  const ScowlDirectory scowl({{"english-words.10", "ad\nbe\nbeg\nlost\nact\ncat\nfilm\ndog\ngo\n"},
                              {"english-upper.50", "Gary\nAda\n"}});
  const std::string input = Input();
  for (std::vector<std::string> command : std::vector<std::vector<std::string>>{
           {"words", "--dict", scowl.path(), "--max", "3", "--scores"},
           {"rank", "--dict", scowl.path(), "--max", "50"}}) {
    command.push_back("--jobs");
    command.push_back("1");
    const CommandResult one = RunCommandLine(command, input + "Q-1\n");
    ASSERT_NE(one.out, "") << command[0];
    ASSERT_NE(one.err, "") << command[0];
    for (const char* jobs : {"2", "7"}) {
      command.back() = jobs;
      const CommandResult many = RunCommandLine(command, input + "Q-1\n");
      EXPECT_EQ(many.out, one.out) << command[0] << " on " << jobs;
      EXPECT_EQ(many.err, one.err) << command[0] << " on " << jobs;
      EXPECT_EQ(many.status, one.status) << command[0] << " on " << jobs;
    }
  }
}

}  // namespace
}  // namespace lexiphon
