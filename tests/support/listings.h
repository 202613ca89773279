// What a listing should produce, stated independently of the program's own
// enumeration, and a way to set the number a test lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "program.h"

namespace lexiphon::testing {

// Sets the dialled number from seven digits, loads the letter table and
// plans the words, as a session does before its listing.
void PrepareNumber(Program& program, std::string_view digits);

int ExpectedWordTotal(std::string_view digits);
// Word k (from 0) of a number in dial order, the last position fastest.
std::string ExpectedWord(std::string_view digits, int k);
// The header line without its line end.
std::string ExpectedHeader(std::string_view digits);

// The output operations of a listing as its channel receives them: the
// header in two parts, the empty line, four and then three letters and five
// blanks of every word, a line end after every sixth word, and the listing's
// end (three line ends for a file, the form feed with its line end for the
// printer).
struct ListingPiece {
  std::string text;
  bool lineEnd = false;
};
using ListingOperation = std::vector<ListingPiece>;
enum class ListingEnd : bool { File, Printer };

// `words` cuts the listing short after that many words (a shorter stream for
// tests of the channels alone); by default every word of the number.
std::vector<ListingOperation> ExpectedOperations(std::string_view digits, ListingEnd end,
                                                 int words = -1);
// The bytes that a channel with CR LF line ends stores for the operations.
std::string ListingBytes(const std::vector<ListingOperation>& operations);

// The bytes that one file listing appends, or one printout sends.
std::string ExpectedFileBytes(std::string_view digits);
std::string ExpectedPrinterBytes(std::string_view digits);

}  // namespace lexiphon::testing
