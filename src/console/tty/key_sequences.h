// The escape sequences that terminals send for keys without a character:
// the CSI and SS3 forms of xterm, VTE, kitty, tmux, GNU screen, the VT220,
// rxvt, st (without keypad transmit mode: CSI P Delete, CSI 4 h Insert) and
// the Linux console, with the xterm modifier parameter.
#pragma once

#include <optional>
#include <string_view>

#include "console/key.h"

namespace lexiphon {

// The key a complete CSI sequence names: its parameter bytes and its final
// byte. Unknown keys give KeyName::Unnamed; sequences that are no key press
// at all (focus reports, answers to queries) give nothing.
std::optional<Key> CsiKey(std::string_view parameters, char final);

// The key an SS3 sequence names, with the digits some terminals put before
// the final byte for the modifiers.
std::optional<Key> Ss3Key(std::string_view parameters, char final);

// The Linux console's F1 to F5: CSI [ A to CSI [ E.
Key LinuxConsoleKey(char final);

// A key given as a Unicode code point with modifiers (kitty's CSI u and
// xterm's CSI 27 ; m ; c ~). Nothing when the character has no code page 437
// byte.
std::optional<Key> CodePointKey(char32_t code, std::uint8_t modifiers);

}  // namespace lexiphon
