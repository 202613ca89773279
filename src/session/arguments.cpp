/*
 * Handles the command line of the terminal program: ReadArguments decides what is asked, and
 * AnswerArguments writes the answer and returns the exit status. That is 0 when the answer was
 * written, 1 when it could not be, and 2 for a refused argument.
 */
#include "session/arguments.h"

#include <cstring>

#include "engine/shown_text.h"
#include "io/write_all.h"
#include "version.h"

namespace lexiphon {
namespace {

// Printed for --help and again after a refusal, so it has to read well below an error line.
constexpr std::string_view kUsage =
    "Usage: lexiphon                     start the program in this terminal\n"
    "       lexiphon list [NUMBER...]    every letter word of a number, one a line\n"
    "       lexiphon words [NUMBER...]   the readings a dictionary finds, best first\n"
    "       lexiphon rank [NUMBER...]    numbers ordered by their best reading\n"
    "       lexiphon number [TEXT...]    the digits that a text dials\n"
    "       lexiphon serve [OPTIONS]     all of these on a web page, and an API\n"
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
    "Environment:\n"
    "  LEXIPHON_LPT1      the printer: cups:QUEUE, cups: (CUPS's default), a device,\n"
    "                     a FIFO or a file; unset: CUPS's default, else /dev/lp0\n"
    "More: lexiphon COMMAND --help; man lexiphon (source: man -l doc/lexiphon.1)\n";

}  // namespace

// No argument gives a default Arguments. --help and --version count only when they stand alone.
// Commands such as `list` or `serve` are not known here and would be refused, so they have to be
// dealt with before this call.
Arguments ReadArguments(int argc, const char* const* argv) {
  if (argc <= 1) return {};
  const std::string_view first = argv[1];
  if (argc == 2 && first == "--help") return {ArgumentRequest::Help, ""};
  if (argc == 2 && first == "--version") return {ArgumentRequest::Version, ""};
  const bool answerWithMore = first == "--help" || first == "--version";
  // "--help now" and "now --help" both refuse "now": the first argument is named unless it is one
  // of the two options. argv[2] exists in that case, because either option alone has returned
  // above.
  return {ArgumentRequest::Refuse, Printable(answerWithMore ? argv[2] : first)};
}

std::string_view UsageText() { return kUsage; }

std::string VersionText() { return "lexiphon " + std::string(kVersion) + "\n"; }

// A request that is neither Refuse nor Version gets the usage text, so a caller must handle the
// plain start of the program itself.
int AnswerArguments(const Arguments& arguments, int out, int err) {
  if (arguments.request == ArgumentRequest::Refuse) {
    WriteAll(err,
             "lexiphon: unexpected argument '" + arguments.refused + "'\n" + std::string(kUsage));
    return 2;
  }
  // A help that cannot be written is a failure, not a success.
  const int error = arguments.request == ArgumentRequest::Version ? WriteAll(out, VersionText())
                                                                  : WriteAll(out, kUsage);
  // WriteAll gives 0 or an error number, which strerror puts into words below.
  if (error == 0) return 0;
  WriteAll(err, std::string("lexiphon: cannot write the answer: ") + std::strerror(error) + "\n");
  return 1;
}

}  // namespace lexiphon
