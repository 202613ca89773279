// Linux paths taken apart: the names between the slashes, and the directory
// and last name of a path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexiphon {

// The names between the slashes, without empty ones ("/a//b/" is a, b);
// "." and ".." are kept.
std::vector<std::string> PathParts(std::string_view path);

struct PathPlace {
  std::string directory;  // "." for a name without a slash
  std::string entry;
};

// "/var/spool/out.prn" is /var/spool and out.prn; "out.prn" is . and out.prn.
PathPlace PlaceOf(std::string_view path);

}  // namespace lexiphon
