// Reading the dictionary file, one word a line, once per run.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lexiphon {

// Calls entry(line) for every line of the file. On a failure returns the
// message, which names --dict and the package that brings the default.
std::string ReadDictionary(const std::string& path,
                           const std::function<void(std::string_view)>& entry);

}  // namespace lexiphon
