// `lexiphon words`: the readings that a dictionary finds for each number.
#pragma once

#include "commands/command_run.h"
#include "commands/options.h"

namespace lexiphon {

void RunWords(const CommandOptions& options, CommandRun& run);

}  // namespace lexiphon
