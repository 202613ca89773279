// The line entry: one edited line of typed text, echoed at the cursor, turned
// into one text value. Used for the list file's name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/program_end.h"

namespace lexiphon {

class Console;

// The longest entry; a key that would make it longer is refused with the bell.
constexpr std::size_t kLongestEntry = 255;

// Reads one line at the cursor with the editing keys and returns its value.
// An entry that is not one value is answered with "Redo from start" and a
// fresh entry, so the caller only ever receives an accepted value. On return
// the cursor stands in column 1 of the row below the entry.
std::string ReadLine(Console& console);

// The value a finished entry stands for: leading blanks skipped, then either
// a text in double quotes or the text up to the end with its trailing blanks
// removed. Nothing when the entry holds more than one value (a comma after
// the value, or anything but blanks after the closing double quote).
std::optional<std::string> EntryValue(std::string_view entry);

}  // namespace lexiphon
