// The real terminal: raw keyboard input, drawing the screen model, restoring
// the terminal on every way out.
#pragma once

#include <memory>

#include "console/console.h"

namespace lexiphon {

// Takes over the terminal on standard input and output. The device restores
// it when destroyed.
std::unique_ptr<ConsoleDevice> StartTerminal();

}  // namespace lexiphon
