// The help of each command and the messages that more than one of them gives.
#pragma once

#include <string>
#include <string_view>

#include "commands/options.h"
#include "lexicon/telephone_number.h"

namespace lexiphon {

std::string_view CommandHelp(Command command);

// The message for a number that cannot be read, or for a letter that the
// dial lacks; `where` names the input line ("line 3: ") or is empty.
std::string NumberFaultMessage(const NumberReading& reading, std::string_view text,
                               std::string_view where, Dial dial);
std::string LackingLetterMessage(char letter, std::string_view where);

}  // namespace lexiphon
