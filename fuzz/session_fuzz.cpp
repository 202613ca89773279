// Whole runs of the program with arbitrary keys and host faults: no input
// may crash it or hang it, it always ends with status 0 and the list file
// closed, and every list file holds whole listings, possibly ended by a
// prefix of one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "support/random_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  auto result = lexiphon::testing::RunWithRandomKeys(std::vector<std::uint8_t>(data, data + size));
  if (result.status != 0 || !result.fault.empty()) {
    std::fprintf(stderr, "status %d: %s\n", result.status, result.fault.c_str());
    __builtin_trap();
  }
  return 0;
}
