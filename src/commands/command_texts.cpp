/*
 * Holds the help text of each command as one constant and picks the one asked for. The texts are
 * plain literals: the defaults, limits and option names in them are written out by hand, so a
 * change to how a command behaves has to be made here as well.
 */
#include "commands/command_texts.h"

namespace lexiphon {
namespace {

// Adjacent literals join into one string, so each line carries its own \n; without it two lines of
// help would run together. The dial decides how much is printed: 79 has 4 x 4 = 16 words on the
// modern dial and 3 x 3 = 9 on the classic one. Twenty digits of four letters each would make
// 4^20, over a million million, which is why the limit on digits alone does not keep a list short.
constexpr std::string_view kListHelp =
    "Usage: lexiphon list [OPTIONS] [NUMBER...]\n"
    "\n"
    "Prints every letter word of each NUMBER, one a line, in dial order (the last\n"
    "digit fastest): each digit 2 to 9 replaced by each of its letters in turn; 0,\n"
    "1, capital letters (which fix their place) and separators stay. A NUMBER has\n"
    "1 to 20 digits and may hold blanks and - . / ( ) +. Without NUMBER, reads one\n"
    "a line from the standard input.\n"
    "\n"
    "  --dial modern|classic  modern (the default): 7 = PQRS, 9 = WXYZ, as on every\n"
    "                         phone today; classic: the interactive program's dial,\n"
    "                         7 = PRS, 9 = WXY, no Q or Z, whose words and order a\n"
    "                         list file holds\n"
    "  --pronounceable        only the words whose every run of three letters\n"
    "                         occurs in some word of the dictionary\n"
    "  --dict FILE|DIRECTORY  the dictionary for --pronounceable: a list, one word\n"
    "                         a line, or a directory of scowl's lists (default:\n"
    "                         the runs of three of scowl's common words, built in)\n"
    "  --help                 show this help\n"
    "\n"
    "Exit status: 0 when a word was printed, 1 when none was, 2 on an error.\n";

// The order has three keys, each used only when the ones before it tie: cost, number of pieces,
// alphabet. In 1-800-FLOWERS the 8 is a letter digit left as a digit, so it adds to the cost,
// while no word could cover the 1 or the zeros; --keep 4 would hold all four as digits. 234-LOST
// dials 2345678 with its last four places held to L, O, S and T.
constexpr std::string_view kWordsHelp =
    "Usage: lexiphon words [OPTIONS] [NUMBER...]\n"
    "\n"
    "Prints the readings of each NUMBER that a dictionary finds, best first: each\n"
    "covers the digits with words in capitals and digits kept as they are, the\n"
    "separators typed between two pieces, else a - (1-800-FLOWERS, GOT-JUNK).\n"
    "Best is the lowest cost: common words cost less than rare ones, names and\n"
    "abbreviations more, and every letter digit left as a digit costs; then the\n"
    "fewest pieces, then alphabetical. Words never cover 0 or 1 and may run\n"
    "across separators; a capital letter in NUMBER fixes its place (234-LOST).\n"
    "Offensive words are left out. Without NUMBER, reads one a line from the\n"
    "standard input; with several, a line NUMBER: comes before each one's readings.\n"
    "\n"
    "  --dial modern|classic  modern (the default): 7 = PQRS, 9 = WXYZ; classic:\n"
    "                         7 = PRS, 9 = WXY, no Q or Z\n"
    "  --dict FILE|DIRECTORY  the words: a list, one a line, all of one commonness,\n"
    "                         or a directory of scowl's lists (default\n"
    "                         /usr/share/dict/scowl, else /usr/share/dict/words)\n"
    "  --keep N               keep the first N digits as digits (an area code)\n"
    "  --max N                print at most N readings of a number (default 20)\n"
    "  --all                  print every reading\n"
    "  --min-length N         words of at least N letters (default 1: A and I, and\n"
    "                         two-letter words of the commonest only)\n"
    "  --no-names             no names, brands or abbreviations\n"
    "  --offensive            let offensive words in\n"
    "  --exclude FILE         leave out the words of FILE too, one a line\n"
    "  --scores               follow each reading by a tab and its cost\n"
    "  --jobs N               answer the numbers of the standard input on N threads\n"
    "                         (default: as many as the process may use)\n"
    "  --help                 show this help\n"
    "\n"
    "Exit status: 0 when a reading was printed, 1 when none was found, 2 on an\n"
    "error.\n";

// The shared options are described only under words, so a change to their meaning there changes
// this command too. --max is spelled out again because it counts numbers here and readings there.
// The cost is part of each line, so --scores is not among the options.
constexpr std::string_view kRankHelp =
    "Usage: lexiphon rank [OPTIONS] [NUMBER...]\n"
    "\n"
    "Orders the NUMBERs by their best reading, the best number first, and prints\n"
    "each as NUMBER, a tab, its best reading, a tab and its cost (the cost of\n"
    "lexiphon words --scores). Numbers without a reading are left out. Without\n"
    "NUMBER, reads one a line from the standard input.\n"
    "\n"
    "  --max N                print the best N numbers (default 20)\n"
    "  --all                  print every number that has a reading\n"
    "  --dial, --dict, --keep, --min-length, --no-names, --offensive, --exclude,\n"
    "  --jobs                 as for lexiphon words\n"
    "  --help                 show this help\n"
    "\n"
    "Exit status: 0 when a number was printed, 1 when none was, 2 on an error.\n";

// In the example P, A, I, N, T, E and R dial 7, 2, 4, 6, 8, 3 and 7, while the 1, the 800 and the
// dashes pass through. A text without letters is printed too, so status 1 means that no text came
// in, not that nothing was changed.
constexpr std::string_view kNumberHelp =
    "Usage: lexiphon number [OPTIONS] [TEXT...]\n"
    "\n"
    "Prints each TEXT with its letters (of either case) turned into the digits\n"
    "that dial them; everything else stays: 1-800-PAINTER gives 1-800-7246837.\n"
    "Without TEXT, reads one a line from the standard input.\n"
    "\n"
    "  --dial modern|classic  modern (the default): 7 = PQRS, 9 = WXYZ; classic:\n"
    "                         7 = PRS, 9 = WXY, no Q or Z\n"
    "  --help                 show this help\n"
    "\n"
    "Exit status: 0 when a text was printed, 1 when there was none, 2 on an error.\n";

}  // namespace

// The view returned points at a literal, which lasts as long as the program, so a caller may keep
// it without a copy.
std::string_view CommandHelp(Command command) {
  switch (command) {
    case Command::List:
      return kListHelp;
    case Command::Words:
      return kWordsHelp;
    case Command::Rank:
      return kRankHelp;
    // Leaves the switch for the return below, so that a value outside the enumeration gets a text
    // too and no path ends without one. With no default label, a compiler that checks switches can
    // point out a command added without its case; until then it would show the help of number.
    case Command::Number:
      break;
  }
  return kNumberHelp;
}

}  // namespace lexiphon
