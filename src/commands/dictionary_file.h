// Reading the dictionary file, one word a line, once per run.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lexiphon {

// Calls lines(text) with the file's lines, a block of whole lines at a time
// (each ended by '\n' but perhaps the file's last). A line longer than a
// block is no word and is passed over. On a failure returns the message,
// which names --dict, and the package that brings the default.
std::string ReadDictionary(const std::string& path,
                           const std::function<void(std::string_view)>& lines);

}  // namespace lexiphon
