// Reading a word list file, one word a line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lexiphon {

// Calls lines(text) with the file's lines, a block of whole lines at a time
// (each ended by '\n' but perhaps the file's last). A line longer than a
// block is no word and is passed over. Returns 0, or the errno of the
// failure to open or read it.
int ReadWordFile(const std::string& path, const std::function<void(std::string_view)>& lines);

}  // namespace lexiphon
