// `lexiphon number`: texts with their letters turned into the digits that
// dial them.
#pragma once

#include "commands/command_run.h"
#include "commands/options.h"

namespace lexiphon {

void RunNumber(const CommandOptions& options, CommandRun& run);

}  // namespace lexiphon
