// `lexiphon list`, `lexiphon words` and `lexiphon number`: the command line
// beside the interactive program, for people and for scripts.
#pragma once

#include <string_view>
#include <vector>

namespace lexiphon {

bool IsCommand(std::string_view name);

// Runs one command; args[0] is its name. Numbers or texts come from the
// operands, else from `in`, one a line; results go to `out`, messages to
// `err`. Returns the exit status.
int RunCommand(const std::vector<std::string_view>& args, int in, int out, int err);

}  // namespace lexiphon
