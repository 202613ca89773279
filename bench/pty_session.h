// The real program in a pseudo-terminal: everything it writes from start to
// end, with keys typed ahead once its first screen is up.
#pragma once

#include <string>
#include <string_view>

namespace lexiphon::bench {

// Runs the program on an 80 x 25 pseudo-terminal with the given TERM in a
// UTF-8 locale. Throws when it cannot be run or does not end in time.
std::string RunInPseudoTerminal(const std::string& program, std::string_view keys,
                                std::string_view term);

}  // namespace lexiphon::bench
