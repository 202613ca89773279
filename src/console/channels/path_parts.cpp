/*
 * Splits paths purely as text, without asking the file system whether anything exists.
 */
#include "console/channels/path_parts.h"

namespace lexiphon {

std::vector<std::string> PathParts(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c != '/') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(std::move(part));
      // A moved-from string has an unspecified value, so it is emptied before the next name.
      part.clear();
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

PathPlace PlaceOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  // "/a" needs the first case, or its directory would be empty; "/a/" gives "/a" and an empty
  // entry.
  return {slash == 0 ? "/" : std::string(path.substr(0, slash)),
          std::string(path.substr(slash + 1))};
}

}  // namespace lexiphon
