// A whole file listing of 2187 words into a new file on the real disk, from
// the Enter that ends the name to "Disk write completed.", with and without
// the fdatasync that makes the completion true.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/channels/host.h"
#include "frames/frames.h"
#include "listings/file_listing.h"
#include "program.h"
#include "support/headless.h"
#include "support/listings.h"

namespace lexiphon {
namespace {

void BM_FileListingOf2187Words(benchmark::State& state) {
  char pattern[] = "/tmp/lexiphon-bench-XXXXXX";
  const std::string directory = mkdtemp(pattern);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(directory + "/234-5678.LST");
    auto device = std::make_unique<testing::HeadlessDevice>();
    device->Type("\r");
    Program program(std::move(device), MakeSystemHost(), "");
    testing::PrepareNumber(program, "2345678");
    DrawWorkScreen(program);
    state.ResumeTiming();
    ListToFile(program);
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(directory);
}
BENCHMARK(BM_FileListingOf2187Words)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace lexiphon

BENCHMARK_MAIN();
