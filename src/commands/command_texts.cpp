/*
 * Holds the wording that users see: a constant help text for each command, and messages built for
 * a number or letter that cannot be dialled. The messages begin with the caller's `where`, and
 * CommandRun::Error puts the program's name before that. The help describes behaviour carried out
 * elsewhere, so a change there needs one here.
 */
#include "commands/command_texts.h"

#include "commands/command_run.h"

namespace lexiphon {
namespace {

// In dial order, 23 gives AD, AE, AF, BD and so on to CF, nine lines. RunList marks a result only
// in the callback that writes words, so status 1 can mean that --pronounceable let none through.
constexpr std::string_view kListHelp =
    "Usage: lexiphon list [OPTIONS] [NUMBER...]\n"
    "\n"
    "Prints every letter word of each NUMBER, one a line, in dial order (the last\n"
    "digit fastest), the same words in the same order as a list file holds them:\n"
    "each digit 2 to 9 replaced by each of its letters in turn; 0, 1, capital\n"
    "letters (which fix their place) and separators stay. A NUMBER has 1 to 20\n"
    "digits and may hold blanks and - . / ( ) +. Without NUMBER, reads one a line\n"
    "from the standard input.\n"
    "\n"
    "  --dial classic|modern  classic: the program's dial, 7 = PRS, 9 = WXY, no Q\n"
    "                         or Z (the default); modern: 7 = PQRS, 9 = WXYZ\n"
    "  --pronounceable        only the words whose every run of three letters\n"
    "                         occurs in some word of the dictionary\n"
    "  --dict FILE            the dictionary for --pronounceable, one word a line\n"
    "                         (default /usr/share/dict/words)\n"
    "  --help                 show this help\n"
    "\n"
    "Exit status: 0 when a word was printed, 1 when none was, 2 on an error.\n";

// By the order stated here, 2-FILMS-8 leaves two letter digits of 2345678 uncovered, so a reading
// that leaves one ranks above it even with more pieces.
constexpr std::string_view kWordsHelp =
    "Usage: lexiphon words [OPTIONS] [NUMBER...]\n"
    "\n"
    "Prints the readings of each NUMBER that a dictionary finds, best first: each\n"
    "covers the digits with dictionary words in capitals and digits kept as they\n"
    "are, a - between two pieces (1-800-PAINTER, 2-FILMS-8). Best is the fewest\n"
    "letter digits left as digits, then the fewest pieces, then alphabetical.\n"
    "Words never cover 0 or 1 and may run across separators; a capital letter in\n"
    "NUMBER fixes its place (234-LOST). Without NUMBER, reads one a line from the\n"
    "standard input; with several, a line NUMBER: comes before each one's readings.\n"
    "\n"
    "  --dial classic|modern  classic (the default): 7 = PRS, 9 = WXY, no Q or Z;\n"
    "                         modern: 7 = PQRS, 9 = WXYZ\n"
    "  --dict FILE            the dictionary, one word a line (default\n"
    "                         /usr/share/dict/words, Debian's wamerican)\n"
    "  --min-length N         words of at least N letters (default 3)\n"
    "  --keep N               keep the first N digits as digits (an area code)\n"
    "  --max N                print at most N readings of a number (default 20)\n"
    "  --all                  print every reading\n"
    "  --help                 show this help\n"
    "\n"
    "Exit status: 0 when a reading was printed, 1 when none was found, 2 on an\n"
    "error.\n";

// P, A, I, N, T, E, R dial 7, 2, 4, 6, 8, 3, 7; RunNumber passes the hyphens and digits through. A
// blank line counts as a text too, so status 1 needs an input without any lines.
constexpr std::string_view kNumberHelp =
    "Usage: lexiphon number [OPTIONS] [TEXT...]\n"
    "\n"
    "Prints each TEXT with its letters (of either case) turned into the digits\n"
    "that dial them; everything else stays: 1-800-PAINTER gives 1-800-7246837.\n"
    "Without TEXT, reads one a line from the standard input.\n"
    "\n"
    "  --dial classic|modern  classic (the default): 7 = PRS, 9 = WXY, no Q or Z;\n"
    "                         modern: 7 = PQRS, 9 = WXYZ\n"
    "  --help                 show this help\n"
    "\n"
    "Exit status: 0 when a text was printed, 1 when there was none, 2 on an error.\n";

}  // namespace

// Number leaves the switch for the final return, so a Command added without its own case would get
// the number help.
std::string_view CommandHelp(Command command) {
  switch (command) {
    case Command::List:
      return kListHelp;
    case Command::Words:
      return kWordsHelp;
    case Command::Number:
      break;
  }
  return kNumberHelp;
}

// The wording suits only the classic dial. The letter appears as given, which is why RunNumber
// makes it a capital first.
std::string LackingLetterMessage(char letter, std::string_view where) {
  return std::string(where) + "the classic dial has no " + letter +
         " (--dial modern has 7 = PQRS and 9 = WXYZ)";
}

// Expects a reading that has a fault. The hint about --dial modern is given only under the classic
// dial, where switching can help; otherwise the text is quoted, trimmed before Shown cuts it so
// that outer blanks do not use up the limit.
std::string NumberFaultMessage(const NumberReading& reading, std::string_view text,
                               std::string_view where, Dial dial) {
  if (reading.fault == NumberFault::LetterNotOnDial && dial == Dial::Classic) {
    return LackingLetterMessage(reading.lackingLetter, where);
  }
  return std::string(where) + "'" + Shown(TrimBlanks(text)) + "' is not a telephone number";
}

}  // namespace lexiphon
