// The real terminal: raw keyboard input, drawing the screen model, restoring
// the terminal on every way out.
#pragma once

#include <unistd.h>

#include <memory>
#include <string>

#include "console/console.h"
#include "console/tty/key_decoder.h"
#include "console/tty/renderer.h"

namespace lexiphon {

// What the terminal device works on: the keyboard and screen descriptors and
// what is known of the terminal behind them.
struct TerminalSettings {
  int input = STDIN_FILENO;
  int output = STDOUT_FILENO;
  TerminalTraits traits;
  // How long a lone Esc waits for the rest of a sequence.
  double escapeDelay = kLocalEscapeDelay;
  // Where the renderer's trace of each frame's ways goes (appended); none
  // when empty.
  std::string tracePath;
};

// The settings for the process's own terminal, from TERM, SSH_CONNECTION,
// LEXIPHON_RENDER_TRACE and the locale's codeset.
TerminalSettings SettingsFromEnvironment();

// Takes over the terminal on the given descriptors. The device restores it
// when destroyed.
std::unique_ptr<ConsoleDevice> StartTerminal(const TerminalSettings& settings);

}  // namespace lexiphon
