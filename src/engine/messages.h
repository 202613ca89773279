// The messages that every front end gives in the same words: for a number
// that cannot be read and for a bad option value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lexicon/letter_table.h"
#include "lexicon/telephone_number.h"

namespace lexiphon {

// Why a text is no telephone number on the dial, naming the cause.
std::string NumberFaultMessage(const NumberReading& reading, Dial dial);
std::string LackingLetterMessage(char letter);
// --keep N on a number that has fewer places.
std::string KeepTooLongMessage(int keep, const TelephoneNumber& number);

// An option's value read into `into`, or the message: a count of at least
// `least`, a dial.
std::optional<std::string> ReadCount(std::string_view name, std::string_view value, int least,
                                     int& into);
std::optional<std::string> ReadDial(std::string_view name, std::string_view value, Dial& into);

}  // namespace lexiphon
