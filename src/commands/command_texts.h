// The help of each command.
#pragma once

#include <string_view>

#include "commands/options.h"

namespace lexiphon {

std::string_view CommandHelp(Command command);

}  // namespace lexiphon
