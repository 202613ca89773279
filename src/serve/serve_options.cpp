/*
 * Turns the arguments after `serve` into a ServeOptions. ReadServeOptions finds each name in
 * kOptions, has ReadWrittenOption work out its value, and passes both to Apply, which stores it.
 * An empty optional means success, a string is the message for the user. The first fault ends the
 * reading with earlier options already stored, so the result is of use only after success.
 */
#include "serve/serve_options.h"

#include <arpa/inet.h>

#include "engine/messages.h"
#include "engine/option_values.h"
#include "engine/shown_text.h"

namespace lexiphon {
namespace {

enum class Option {
  Help,
  Listen,
  Jobs,
  Dial,
  Dict,
  Exclude,
  Keep,
  Max,
  MinLength,
  NoNames,
  Offensive
};

struct OptionName {
  std::string_view name;
  Option option;
  bool takesValue;
};

// A new option needs a row here, a value in Option and a case in Apply. The last column tells
// ReadWrittenOption whether a value belongs to it.
constexpr OptionName kOptions[] = {
    {"--help", Option::Help, false},
    {"--listen", Option::Listen, true},
    {"--jobs", Option::Jobs, true},
    {"--dial", Option::Dial, true},
    {"--dict", Option::Dict, true},
    {"--exclude", Option::Exclude, true},
    {"--keep", Option::Keep, true},
    {"--max", Option::Max, true},
    {"--min-length", Option::MinLength, true},
    {"--no-names", Option::NoNames, false},
    {"--offensive", Option::Offensive, false},
};

std::optional<std::string> Apply(Option option, std::string_view name, std::string_view value,
                                 ServeOptions& options) {
  WordsRequest& defaults = options.defaults;
  switch (option) {
    case Option::Help:
      options.help = true;
      break;
    case Option::Listen:
      return ReadListenAddress(value, options.listen);
    case Option::Jobs:
      return ReadCount(name, value, 1, options.jobs);
    case Option::Dial:
      return ReadDial(name, value, defaults.dial);
    case Option::Dict:
      options.dictionary = value;
      break;
    case Option::Exclude:
      options.exclude = value;
      break;
    case Option::Keep:
      return ReadCount(name, value, 0, defaults.rules.keep);
    case Option::Max:
      // ReadCount is given the lower bound, and the check after it sets the upper: 1000 is taken,
      // 1001 refused.
      if (auto fault = ReadCount(name, value, 1, defaults.most)) return fault;
      if (defaults.most > kMostReadings) {
        return std::string(name) + " " + std::to_string(defaults.most) + " is more than the " +
               std::to_string(kMostReadings) + " readings that one request may ask for";
      }
      break;
    case Option::MinLength:
      return ReadCount(name, value, 1, defaults.rules.minLength);
    case Option::NoNames:
      defaults.rules.names = false;
      break;
    case Option::Offensive:
      defaults.rules.offensive = true;
      break;
  }
  return {};
}

}  // namespace

std::optional<std::string> ReadListenAddress(std::string_view value, ListenAddress& into) {
  const std::string fault =
      "--listen takes ADDRESS:PORT with a numeric address (127.0.0.1:8080, "
      "[::1]:8080, 0.0.0.0:8080), not '" +
      Printable(value) + "'";
  // The last colon splits off the port, since IPv6 has colons of its own: "[::1]:8080" gives
  // "[::1]" and "8080". Without brackets, "::1:8080" is tried as IPv4 and refused.
  const std::size_t colon = value.rfind(':');
  if (colon == std::string_view::npos) return fault;
  std::string_view host = value.substr(0, colon);
  const bool v6 = host.size() >= 2 && host.front() == '[' && host.back() == ']';
  if (v6) host = host.substr(1, host.size() - 2);
  // inet_pton needs a terminating null, which a string_view does not promise.
  const std::string hostText(host);
  // Room for an IPv6 address, the longer of the two kinds; the bytes are not used, only whether
  // the text could be read.
  unsigned char address[16];
  if (inet_pton(v6 ? AF_INET6 : AF_INET, hostText.c_str(), address) != 1) return fault;
  int port = 0;
  // ReadCount's own message is dropped in favour of the one that shows the whole form. `into` is
  // not touched until address and port have both passed.
  if (ReadCount("--listen", value.substr(colon + 1), 0, port) || port > 65535) return fault;
  into = {hostText, port, v6};
  return {};
}

std::optional<std::string> ReadServeOptions(const std::vector<std::string_view>& args,
                                            ServeOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // "--jobs=4" is looked up as "--jobs"; without a '=' the whole argument is the name.
    const std::string_view name = arg.substr(0, arg.find('='));
    const OptionName* known = nullptr;
    for (const OptionName& option : kOptions) {
      if (option.name == name) known = &option;
    }
    if (known == nullptr) {
      if (arg.starts_with("-")) return "unknown option '" + Printable(arg) + "'";
      return "takes no operand, not '" + Printable(arg) + "'";
    }
    WrittenOption written;
    if (auto fault = ReadWrittenOption(args, i, known->takesValue, written)) return fault;
    if (auto fault = Apply(known->option, written.name, written.value, options)) return fault;
  }
  return {};
}

}  // namespace lexiphon
