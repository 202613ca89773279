// Arguments and input lines as they may be shown on a terminal: in the
// messages of the command line and the web page, never able to send
// sequences to a terminal.
#pragma once

#include <string>
#include <string_view>

namespace lexiphon {

// Control characters become '?': the C0 ones and DEL, the C1 ones in their
// UTF-8 form (U+009B starts a sequence like ESC [), and every byte that is
// no part of a UTF-8 character, which an 8-bit terminal would take as C1
// (0x9B alone is CSI there).
std::string Printable(std::string_view text);

// The text of a number or line in a message: printable, and cut short.
std::string Shown(std::string_view text);

}  // namespace lexiphon
