#include "commands/words_command.h"

namespace lexiphon {

void RunWords(const CommandOptions& options, CommandRun& run) {
  (void)options;
  run.Error("words: not yet");
}

}  // namespace lexiphon
