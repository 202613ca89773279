// Whole runs of the program on the headless console with keys chosen from
// arbitrary bytes, for the random-keys test and the session fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lexiphon::testing {

struct RandomRunResult {
  int status = -1;           // what RunProgram returned
  std::string fault;         // empty, or what is wrong with a list file
  int listFiles = 0;         // regular files written, /dev excluded
  int completeListings = 0;  // over all list files
};

// Runs the program once. The first bytes choose faults of the host (a call
// that fails, a disk that fills up); every further byte becomes one key,
// drawn from the keys that mean something somewhere in the program.
RandomRunResult RunWithRandomKeys(const std::vector<std::uint8_t>& bytes);

// Empty when the bytes are whole listings one after the other, possibly
// ended by a prefix of one; otherwise what is wrong.
std::string CheckListFileBytes(const std::string& bytes, int* completeListings = nullptr);

}  // namespace lexiphon::testing
