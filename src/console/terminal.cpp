// Placeholder until the terminal layer lands.
#include "console/terminal.h"

namespace lexiphon {
std::unique_ptr<ConsoleDevice> StartTerminal() { return nullptr; }
}  // namespace lexiphon
