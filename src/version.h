// The release, as the build sets it from the project's version in
// CMakeLists.txt: the title screen shows it, --version prints it, and the
// tests read it here instead of writing it again.
#pragma once

#include <string_view>

#ifndef LEXIPHON_VERSION
#error "LEXIPHON_VERSION names the release; the build sets it from the project's version"
#endif

namespace lexiphon {

inline constexpr std::string_view kVersion = LEXIPHON_VERSION;

}  // namespace lexiphon
