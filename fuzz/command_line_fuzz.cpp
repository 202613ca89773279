// The command line over arbitrary input: the options, the numbers (as
// operands and as lines of the standard input) and the dictionary are all
// taken from the fuzzer's bytes. No input may crash the commands, every
// status is grep's, every message is one shown line, and every reading of
// a number spells that number's digits.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lexicon/letter_table.h"
#include "support/command_runs.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The options a byte picks, one bit each: those that keep a run short.
std::vector<std::string> Options(std::uint8_t bits, std::uint8_t counts) {
  std::vector<std::string> options;
  if (bits & 1) options.push_back("--dial=classic");
  if (bits & 2) options.push_back("--no-names");
  if (bits & 4) options.push_back("--offensive");
  if (bits & 8) options.push_back("--scores");
  if (bits & 16) options.push_back("--keep=" + std::to_string(counts % 5));
  if (bits & 32) options.push_back("--min-length=" + std::to_string(1 + counts / 5 % 4));
  if (bits & 64) options.push_back("--jobs=3");
  options.push_back("--max=" + std::to_string(1 + counts % 25));
  return options;
}

// The digits a reading dials, without its separators.
std::string DigitsOf(std::string_view text, lexiphon::Dial dial) {
  const lexiphon::LetterTable& table = lexiphon::DialTable(dial);
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
    const int digit = lexiphon::DigitOfLetter(table, c);
    if (digit >= 0) digits += static_cast<char>('0' + digit);
  }
  return digits;
}

void CheckMessages(std::string_view err) {
  std::size_t start = 0;
  while (start < err.size()) {
    const std::size_t end = err.find('\n', start);
    Check(end != std::string_view::npos);
    const std::string_view line = err.substr(start, end - start);
    Check(line.starts_with("lexiphon: "));
    for (char c : line) Check(static_cast<unsigned char>(c) >= 32 && c != 127);
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t which = data[0], bits = data[1], counts = data[2];
  // The rest: the number (or operands), the dictionary and the standard
  // input, split at the first two NULs.
  const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::size_t first = rest.find('\0');
  const std::size_t second = first == std::string_view::npos ? first : rest.find('\0', first + 1);
  const std::string_view number = rest.substr(0, first);
  const std::string_view dictionary =
      first == std::string_view::npos ? "" : rest.substr(first + 1, second - first - 1);
  const std::string_view input = second == std::string_view::npos ? "" : rest.substr(second + 1);

  static const char* const kCommands[] = {"words", "rank", "number", "list"};
  const std::string command = kCommands[which % 4];
  const int dictionaryFile = lexiphon::testing::MemoryFile(std::string(dictionary));
  std::vector<std::string> args = {command};
  if (command == "words" || command == "rank") {
    args.push_back("--dict=/proc/self/fd/" + std::to_string(dictionaryFile));
    for (std::string& option : Options(bits, counts)) args.push_back(std::move(option));
  } else if (bits & 1) {
    args.push_back("--dial=classic");
  }
  // A list of many letter digits is too long to wait for: its number is cut.
  const bool fromInput = (which & 4) != 0 && command != "list";
  if (!fromInput) {
    args.push_back("--");  // the number is no option, whatever it starts with
    args.push_back(std::string(command == "list" ? number.substr(0, 8) : number));
  }
  const lexiphon::testing::CommandResult result =
      lexiphon::testing::RunCommandLine(args, std::string(fromInput ? input : ""));
  Check(result.status >= 0 && result.status <= 2);
  const std::string &printed = result.out, &said = result.err;
  CheckMessages(said);
  if (result.status == 0) Check(!printed.empty());
  // Each reading of the one number dials its digits again.
  if (command == "words" && !fromInput && result.status == 0) {
    const lexiphon::Dial dial = bits & 1 ? lexiphon::Dial::Classic : lexiphon::Dial::Modern;
    const std::string digits = DigitsOf(number, dial);
    for (std::size_t start = 0; start < printed.size();) {
      const std::size_t end = printed.find('\n', start);
      std::string_view reading = std::string_view(printed).substr(start, end - start);
      if (bits & 8) reading = reading.substr(0, reading.rfind('\t'));  // its cost
      Check(DigitsOf(reading, dial) == digits);
      start = end + 1;
    }
  }
  ::close(dictionaryFile);
  return 0;
}
