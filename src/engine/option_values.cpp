/*
 * Splits one option into name and value as views into the argument's own text, so they last no
 * longer than that text.
 */
#include "engine/option_values.h"

namespace lexiphon {

std::optional<std::string> ReadWrittenOption(const std::vector<std::string_view>& args,
                                             std::size_t& at, bool takesValue,
                                             WrittenOption& into) {
  const std::string_view arg = args[at];
  const std::size_t equals = arg.find('=');
  into = {arg.substr(0, equals), {}};
  if (takesValue && equals != std::string_view::npos) {
    into.value = arg.substr(equals + 1);
  } else if (takesValue) {
    if (at + 1 == args.size()) return std::string(into.name) + " needs a value";
    // `at` is left on the value itself, not after it. `--name=` is accepted with an empty value.
    into.value = args[++at];
  } else if (equals != std::string_view::npos) {
    return std::string(into.name) + " takes no value";
  }
  return {};
}

}  // namespace lexiphon
