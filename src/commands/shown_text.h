// Arguments and input lines as they may be shown on a terminal: in the
// messages of the command line, never able to send sequences to it.
#pragma once

#include <string>
#include <string_view>

namespace lexiphon {

// Control characters become '?': the C0 ones and DEL, and the C1 ones, which
// a UTF-8 terminal takes from their two-byte forms (U+009B starts a sequence
// like ESC [).
std::string Printable(std::string_view text);

}  // namespace lexiphon
