/*
 * Turns the arguments after a command's name into CommandOptions, guided by one table of which
 * command has which option and whether it takes a value. ReadOptions walks the arguments once,
 * looks each option up with FindOption and hands it to Apply, which checks the value and stores
 * it. The first fault ends the walk and is returned as a message, leaving the options half filled.
 * Of two options that set the same field, the later one wins.
 */
#include "commands/options.h"

#include <charconv>

#include "commands/shown_text.h"

namespace lexiphon {
namespace {

enum class Option { Help, Dial, Dict, Pronounceable, Max, All, Keep, MinLength };

struct OptionName {
  std::string_view name;
  Option option;
  bool takesValue;
  bool list, words, number;  // the commands that have it
};

constexpr OptionName kOptions[] = {
    {"--help", Option::Help, false, true, true, true},
    {"--dial", Option::Dial, true, true, true, true},
    {"--dict", Option::Dict, true, true, true, false},
    {"--pronounceable", Option::Pronounceable, false, true, false, false},
    {"--max", Option::Max, true, false, true, false},
    {"--all", Option::All, false, false, true, false},
    {"--keep", Option::Keep, true, false, true, false},
    {"--min-length", Option::MinLength, true, false, true, false},
};

// An option that belongs to another command is not found either: `number --dict x` gets the same
// "unknown option" message as a misspelt name.
const OptionName* FindOption(Command command, std::string_view name) {
  for (const OptionName& known : kOptions) {
    const bool has = command == Command::List    ? known.list
                     : command == Command::Words ? known.words
                                                 : known.number;
    if (known.name == name && has) return &known;
  }
  return nullptr;
}

// from_chars accepts no leading space or plus sign, and the check of `end` refuses leftovers, so
// "12x" fails, as do "" and a number too large for int.
std::optional<int> Count(std::string_view text, int least) {
  int value = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault != std::errc{} || end != text.data() + text.size() || value < least) return {};
  return value;
}

// Sets one option from its value; a bad value comes back as the message.
std::optional<std::string> Apply(Option option, std::string_view name, std::string_view value,
                                 CommandOptions& options) {
  const auto bad = [&](std::string_view wanted) {
    return std::string(name) + " takes " + std::string(wanted) + ", not '" + Printable(value) + "'";
  };
  std::optional<int> count;
  switch (option) {
    case Option::Help:
      options.help = true;
      break;
    case Option::Pronounceable:
      options.pronounceable = true;
      break;
    case Option::All:
      options.most = 0;
      break;
    case Option::Dial:
      if (value != "classic" && value != "modern") return bad("classic or modern");
      options.dial = value == "modern" ? Dial::Modern : Dial::Classic;
      break;
    case Option::Dict:
      options.dictionary = value;
      break;
    case Option::Max:
      // `--max 0` is refused because 0 in this field already stands for --all.
      if (!(count = Count(value, 1))) return bad("a number of 1 or more");
      options.most = *count;
      break;
    case Option::Keep:
      if (!(count = Count(value, 0))) return bad("a number of 0 or more");
      options.keep = *count;
      break;
    case Option::MinLength:
      if (!(count = Count(value, 1))) return bad("a number of 1 or more");
      options.minLength = *count;
      break;
  }
  return {};
}

}  // namespace

std::optional<std::string> ReadOptions(Command command, const std::vector<std::string_view>& args,
                                       CommandOptions& options) {
  bool operandsOnly = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // An empty argument and a lone "-" are too short to be options and count as operands.
    if (operandsOnly || arg.size() < 2 || arg[0] != '-') {
      // Operands stay views, so the characters behind `args` must outlive `options`.
      options.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      operandsOnly = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without '=' the position is npos and the name is the whole argument; "--max=5" splits into
    // "--max" and "5".
    const std::string_view name = arg.substr(0, equals);
    const OptionName* known = FindOption(command, name);
    if (known == nullptr) return "unknown option '" + Printable(arg) + "'";
    std::string_view value;
    if (known->takesValue && equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (known->takesValue) {
      if (i + 1 == args.size()) return std::string(name) + " needs a value";
      // The next argument is taken whatever it looks like: in `--max --all`, "--all" becomes the
      // value and Count refuses it.
      value = args[++i];
    } else if (equals != std::string_view::npos) {
      return std::string(name) + " takes no value";
    }
    if (auto fault = Apply(known->option, name, value, options)) return fault;
  }
  return {};
}

}  // namespace lexiphon
