// Descriptors 0, 1 and 2 are the keyboard, the screen and the error output
// whatever the program opens later. Started with one of them closed
// (`lexiphon 0<&-`), the first pipe, list file or printer that the program
// opened would take its number, and the screen would be written into the
// list file, or keys read from the signal pipe. So each closed one is made
// /dev/null at start, before anything else is opened.
#pragma once

#include <array>

namespace lexiphon {

struct StandardDescriptors {
  // Which of 0, 1 and 2 were closed at start.
  std::array<bool, 3> closed{};
  // /dev/null could not be opened for one of them.
  bool unguarded = false;
};

StandardDescriptors GuardStandardDescriptors();

}  // namespace lexiphon
