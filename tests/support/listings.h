// What a listing should produce, stated independently of the program's own
// enumeration, and a way to set the number a test lists.
#pragma once

#include <string>
#include <string_view>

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
// The bytes that one file listing appends, or one printout sends.
std::string ExpectedFileBytes(std::string_view digits);
std::string ExpectedPrinterBytes(std::string_view digits);

}  // namespace lexiphon::testing
