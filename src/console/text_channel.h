// What the screen, the list file and the printer have in common: texts
// written with or without a line end. The listings write through this, so
// the list header and the word lines are written once for all three.
#pragma once

#include <string_view>

namespace lexiphon {

class TextChannel {
 public:
  virtual void WriteText(std::string_view text) = 0;
  virtual void WriteLine(std::string_view text) = 0;

 protected:
  ~TextChannel() = default;
};

}  // namespace lexiphon
