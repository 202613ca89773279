#include "commands/number_command.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/answers.h"
#include "engine/messages.h"

namespace lexiphon {
namespace {

constexpr std::size_t kBlock = 64 * 1024;
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The lines of the standard input turned as they stream, a block of whole
// lines at a time, each byte by the table, so that a line costs its bytes
// and nothing else. Only a block with a letter that the dial lacks (whose
// line gives the message instead, at its place) or a CR before a line end
// (which goes: lines end in LF) is taken line by line.
class Dialler {
 public:
  // Each byte as it is dialled: a letter its digit, anything else itself;
  // the letters that the dial lacks stay, and are known.
  Dialler(CommandRun& run, Dial dial) : run_(run) {
    const LetterTable& table = DialTable(dial);
    for (int byte = 0; byte < 256; ++byte) {
      const char c = static_cast<char>(byte);
      const int digit = IsLetter(c) ? DigitOfLetter(table, c) : -1;
      bytes_[byte] = digit >= 0 ? static_cast<char>('0' + digit) : c;
      if (IsLetter(c) && digit < 0) lacking_.push_back(c);
    }
  }

  void Run() {
    // The bytes read and not yet turned: a line cut by the last read.
    std::vector<char> block(kBlock);
    std::size_t held = 0;
    for (;;) {
      if (!Ready()) run_.output.Flush();  // someone typing sees each answer
      if (block.size() - held < kBlock) block.resize(held + kBlock);
      const ssize_t got = ::read(run_.input(), block.data() + held, kBlock);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        run_.output.Flush();
        return run_.Error(std::string("cannot read the standard input: ") + std::strerror(errno));
      }
      if (got == 0) break;
      const std::string_view text(block.data(), held + static_cast<std::size_t>(got));
      const std::size_t end = text.rfind('\n');
      held = text.size();
      if (end == std::string::npos) continue;
      Lines(block.data(), end + 1);
      held = text.size() - (end + 1);
      std::memmove(block.data(), block.data() + end + 1, held);
      if (!run_.OutputOpen()) return;
    }
    // A last line without its line end.
    if (held > 0) {
      block.resize(held + 1);
      block[held] = '\n';
      Lines(block.data(), held + 1);
    }
    run_.output.Flush();
  }

 private:
  bool Ready() const {
    pollfd ready{run_.input(), POLLIN, 0};
    return ::poll(&ready, 1, 0) != 0;
  }

  // Whole lines, each ended by '\n', turned where they stand. The bytes
  // that ask for more (a letter the dial lacks, a CR) are looked for first,
  // one search each, and only then is the block taken line by line.
  void Lines(char* lines, std::size_t size) {
    const std::string_view text(lines, size);
    run_.ResultPrinted();
    bool special = text.find('\r') != std::string_view::npos;
    for (char lacking : lacking_) special = special || text.find(lacking) != std::string_view::npos;
    if (special) {
      for (std::size_t start = 0; start < size;) {
        const std::size_t end = text.find('\n', start);
        Line(lines + start, end - start);
        start = end + 1;
      }
      return;
    }
    Turn(lines, size);
    run_.output.Write(text);
    lineNumber_ += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

  void Line(char* line, std::size_t size) {
    ++lineNumber_;
    if (size > 0 && line[size - 1] == '\r') --size;
    const std::size_t lacking = std::string_view(line, size).find_first_of(lacking_);
    if (lacking != std::string_view::npos) {
      return run_.Error(lineNumber_,
                        LackingLetterMessage(static_cast<char>(line[lacking] & ~0x20)));
    }
    Turn(line, size);
    line[size] = '\n';
    run_.output.Write(std::string_view(line, size + 1));
  }

  void Turn(char* text, std::size_t size) const {
    for (std::size_t i = 0; i < size; ++i) text[i] = bytes_[static_cast<unsigned char>(text[i])];
  }

  CommandRun& run_;
  std::array<char, 256> bytes_;
  std::string lacking_;  // the letters of either case that the dial lacks
  int lineNumber_ = 0;
};

}  // namespace

void RunNumber(const CommandOptions& options, CommandRun& run) {
  if (options.operands.empty()) return Dialler(run, options.dial).Run();
  for (std::string_view text : options.operands) {
    Dialled dialled = DialLetters(text, options.dial);
    if (!dialled.fault.empty()) {
      run.Error(dialled.fault);
      continue;
    }
    dialled.text += '\n';
    run.ResultPrinted();
    if (!run.output.Write(dialled.text)) return;
  }
}

}  // namespace lexiphon
