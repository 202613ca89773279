// File names as the program holds them, in code page 437, and as the system
// holds them, in the locale's codeset (UTF-8 in a UTF-8 locale): a typed
// café.lst reaches the disk as the UTF-8 bytes of café.lst, and an entry
// Müll of the directory reads back as the code page's M, ü, l, l.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lexiphon {

// The name in the codeset; nothing when the codeset has no character for one
// of its bytes (an é in the "C" locale).
std::optional<std::string> SystemName(std::string_view programName, const std::string& codeset);

// The name in code page 437; nothing when its bytes are not valid in the
// codeset, or when it holds a character that the code page lacks.
std::optional<std::string> ProgramName(std::string_view systemName, const std::string& codeset);

// Two code page 437 names that differ at most in case: the ASCII letters and
// the code page's own capital pairs (é and É, ü and Ü ...).
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace lexiphon
