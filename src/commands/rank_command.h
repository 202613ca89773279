// `lexiphon rank`: numbers ordered by their best reading.
#pragma once

#include "commands/command_run.h"
#include "commands/options.h"

namespace lexiphon {

void RunRank(const CommandOptions& options, CommandRun& run);

}  // namespace lexiphon
