#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "console/tty/terminal.h"

namespace lexiphon {
namespace {

// Sets TERM for one test and puts the old value back.
class TermVariable {
 public:
  explicit TermVariable(const char* value) {
    if (const char* old = std::getenv("TERM")) old_ = old;
    if (value != nullptr) {
      setenv("TERM", value, 1);
    } else {
      unsetenv("TERM");
    }
  }
  ~TermVariable() {
    if (old_) {
      setenv("TERM", old_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }

 private:
  std::optional<std::string> old_;
};

// Erasing is used only where erased cells are known to take the current
// background; elsewhere (GNU screen, anything unknown) every cell is written.
TEST(TerminalSettingsTest, TermDecidesErasingSynchronizingAndTheCursorShapes) {
  struct Case {
    const char* term;
    bool erase;
    bool synchronize;
    CursorStyle cursor;
  } const cases[] = {
      {"xterm-256color", true, true, CursorStyle::Xterm},
      {"xterm-kitty", true, true, CursorStyle::Xterm},
      {"tmux-256color", true, true, CursorStyle::Xterm},
      {"rxvt-unicode-256color", true, true, CursorStyle::Xterm},
      {"vte-256color", true, true, CursorStyle::Xterm},
      {"linux", true, false, CursorStyle::LinuxConsole},
      {"screen", false, false, CursorStyle::Xterm},
      {"screen.xterm-256color", false, false, CursorStyle::Xterm},
      {"screen-256color", false, false, CursorStyle::Xterm},
      {"dumb", false, true, CursorStyle::Xterm},
      {nullptr, false, true, CursorStyle::Xterm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "(no TERM)");
    TermVariable term(c.term);
    TerminalTraits traits = SettingsFromEnvironment().traits;
    EXPECT_EQ(traits.erase, c.erase);
    EXPECT_EQ(traits.synchronize, c.synchronize);
    EXPECT_EQ(traits.cursorStyle, c.cursor);
  }
}

}  // namespace
}  // namespace lexiphon
