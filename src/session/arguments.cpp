#include "session/arguments.h"

#include <cerrno>
#include <cstring>

#include "engine/shown_text.h"
#include "version.h"

namespace lexiphon {
namespace {

constexpr std::string_view kUsage =
    "Usage: lexiphon                     start the program in this terminal\n"
    "       lexiphon list [NUMBER...]    every letter word of a number, one a line\n"
    "       lexiphon words [NUMBER...]   the readings a dictionary finds, best first\n"
    "       lexiphon rank [NUMBER...]    numbers ordered by their best reading\n"
    "       lexiphon number [TEXT...]    the digits that a text dials\n"
    "       lexiphon --help | --version  show this help or the version\n"
    "\n"
    "The program: every letter word of a seven-digit number (2 = ABC ... 9 = WXY)\n"
    "on the screen, in a list file or on the printer; it needs 80x24 or more.\n"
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
    "More: lexiphon COMMAND --help; man lexiphon (source: man -l doc/lexiphon.1)\n";

// Writes the text and makes sure it left the program: a help that cannot be
// written is a failure, not a success.
bool WriteAll(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}

}  // namespace

Arguments ReadArguments(int argc, const char* const* argv) {
  if (argc <= 1) return {};
  const std::string_view first = argv[1];
  if (argc == 2 && first == "--help") return {ArgumentRequest::Help, ""};
  if (argc == 2 && first == "--version") return {ArgumentRequest::Version, ""};
  const bool answerWithMore = first == "--help" || first == "--version";
  return {ArgumentRequest::Refuse, Printable(answerWithMore ? argv[2] : first)};
}

std::string_view UsageText() { return kUsage; }

std::string VersionText() { return "lexiphon " + std::string(kVersion) + "\n"; }

int AnswerArguments(const Arguments& arguments, std::FILE* out, std::FILE* err) {
  if (arguments.request == ArgumentRequest::Refuse) {
    std::fprintf(err, "lexiphon: unexpected argument '%s'\n", arguments.refused.c_str());
    WriteAll(err, kUsage);
    return 2;
  }
  const bool written = arguments.request == ArgumentRequest::Version ? WriteAll(out, VersionText())
                                                                     : WriteAll(out, kUsage);
  if (written) return 0;
  std::fprintf(err, "lexiphon: cannot write the answer: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace lexiphon
