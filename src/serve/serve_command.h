// `lexiphon serve`: the readings on a web page and through an API, served
// over HTTP until SIGINT or SIGTERM.
#pragma once

#include <string_view>
#include <vector>

namespace lexiphon {

// args holds what follows `serve`; messages and the log go to `err`, the
// help to `out`. Returns the exit status: 0 after a clean stop, 2 when it
// cannot start.
int RunServe(const std::vector<std::string_view>& args, int out, int err);

}  // namespace lexiphon
