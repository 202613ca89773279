/*
 * Decides from argc and argv alone what the program was asked for, and answers the requests that
 * end it without a run. ReadCommandLine turns the arguments into a CommandLine, passing a refused
 * argument through Printable; AnswerCommandLine writes the matching answer to the streams it is
 * given and returns the exit status. No state is kept between the two calls beyond that
 * CommandLine.
 */
#include "session/command_line.h"

#include <cerrno>
#include <cstring>

#ifndef LEXIPHON_VERSION
#error "LEXIPHON_VERSION names the release; the build sets it from the project's version"
#endif

namespace lexiphon {
namespace {

constexpr std::string_view kUsage =
    "Usage: lexiphon              start the program in this terminal\n"
    "       lexiphon --help       show this help\n"
    "       lexiphon --version    show the version\n"
    "\n"
    "Lists every letter word that a seven-digit telephone number spells on a\n"
    "telephone dial (2 = ABC, 3 = DEF, 4 = GHI, 5 = JKL, 6 = MNO, 7 = PRS,\n"
    "8 = TUV, 9 = WXY; 0 and 1 stand for themselves): on the screen, appended to\n"
    "a list file, or on the printer. It needs a terminal of 80 by 24 or more.\n"
    "\n"
    "Keys:\n"
    "  0 to 9, Backspace  type the number; take back the last digit\n"
    "  S, D, P            send the list to the Screen, a Disk file or the Printer\n"
    "  Enter              take the offered list-file name (or type another one)\n"
    "  any key            show the next screen of the list\n"
    "  y, Y, Enter        select another number; any other key ends the program\n"
    "  Space, Esc         after a failure: try the failed step again, or end\n"
    "  Ctrl+C             during the file-name entry only: end the program\n"
    "\n"
    "Environment:\n"
    "  LEXIPHON_LPT1      the printer: cups:QUEUE, cups: (CUPS's default), a device,\n"
    "                     a FIFO or a file; unset: CUPS's default, else /dev/lp0\n"
    "\n"
    "The manual: man lexiphon (in the source tree: man -l doc/lexiphon.1)\n";

// An argument shown on a terminal: its control characters would act on it,
// the C0 ones and DEL, and the C1 ones, which a UTF-8 terminal takes from
// their two-byte forms (U+009B starts a sequence like ESC [).
std::string Printable(std::string_view argument) {
  std::string shown;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    // Plain char may be signed: without the cast, bytes from 0x80 up could be negative, count as
    // below 32 and turn accented letters into '?'.
    auto code = static_cast<unsigned char>(argument[i]);
    // At the last byte next is 0, outside 80 to 9F, so nothing past the view is read. In x C2 9B
    // 2J the pair C2 9B gives a single '?', and the result is x?2J.
    auto next = i + 1 < argument.size() ? static_cast<unsigned char>(argument[i + 1]) : 0;
    if (code == 0xC2 && next >= 0x80 && next <= 0x9F) {
      shown += '?';
      ++i;
    } else {
      shown += code < 32 || code == 127 ? '?' : argument[i];
    }
  }
  return shown;
}

// Writes the text and makes sure it left the program: a help that cannot be
// written is a failure, not a success.
bool WriteAll(std::FILE* stream, std::string_view text) {
  // fwrite may only have filled the stream's buffer, so a full disk can show up as late as fflush.
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  // Also covers argc 0, where argv[1] must not be read.
  if (argc <= 1) return {};
  const std::string_view first = argv[1];
  if (argc == 2 && first == "--help") return {CommandLineRequest::Help, ""};
  if (argc == 2 && first == "--version") return {CommandLineRequest::Version, ""};
  // True only when argc is at least 3, since either word alone has returned above; so argv[2]
  // exists, and --help extra refuses extra.
  const bool answerWithMore = first == "--help" || first == "--version";
  return {CommandLineRequest::Refuse, Printable(answerWithMore ? argv[2] : first)};
}

std::string_view UsageText() { return kUsage; }

std::string VersionText() { return "lexiphon " LEXIPHON_VERSION "\n"; }

// Expects a request other than Run, which would get the usage and status 0 just as Help does.
int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
  if (line.request == CommandLineRequest::Refuse) {
    std::fprintf(err, "lexiphon: unexpected argument '%s'\n", line.refused.c_str());
    WriteAll(err, kUsage);
    return 2;
  }
  const bool written = line.request == CommandLineRequest::Version ? WriteAll(out, VersionText())
                                                                   : WriteAll(out, kUsage);
  if (written) return 0;
  // No other library call may come between the failed write and this line, or errno could name a
  // different error.
  std::fprintf(err, "lexiphon: cannot write the answer: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace lexiphon
