// How an option is written on a command line: `--name`, `--name=value` or
// `--name value`, read the same way by every front end that has options.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexiphon {

struct WrittenOption {
  std::string_view name;
  std::string_view value;  // empty for an option without one
};

// The option at args[at], whose name `takesValue` knows; `at` moves on past
// the value when that is the next argument. A usage error comes back as its
// message.
std::optional<std::string> ReadWrittenOption(const std::vector<std::string_view>& args,
                                             std::size_t& at, bool takesValue, WrittenOption& into);

}  // namespace lexiphon
