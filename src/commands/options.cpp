/*
 * Turns the arguments after a command's name into CommandOptions. ReadOptions walks them in order,
 * looks each option up in kOptions with FindOption, gets its name and value through
 * ReadWrittenOption, and lets Apply store the result. Operands are gathered along the way, and the
 * first fault ends the walk and comes back as its message.
 */
#include "commands/options.h"

#include "engine/messages.h"
#include "engine/option_values.h"
#include "engine/shown_text.h"

namespace lexiphon {
namespace {

enum class Option {
  Help,
  Dial,
  Dict,
  Exclude,
  Pronounceable,
  Max,
  All,
  Keep,
  MinLength,
  NoNames,
  Offensive,
  Scores,
  Jobs
};

// The commands that have an option, one bit each.
constexpr unsigned Bit(Command command) { return 1u << static_cast<unsigned>(command); }
constexpr unsigned kList = Bit(Command::List), kWords = Bit(Command::Words),
                   kRank = Bit(Command::Rank), kNumber = Bit(Command::Number);
// Words and Rank are 1 and 2 in Command, so their bits are 2 and 4 and this mask is 6; kList |
// kReadings is 7, which lacks Number's bit 8.
constexpr unsigned kReadings = kWords | kRank;

struct OptionName {
  std::string_view name;
  Option option;
  bool takesValue;
  unsigned commands;
};

constexpr OptionName kOptions[] = {
    {"--help", Option::Help, false, kList | kReadings | kNumber},
    {"--dial", Option::Dial, true, kList | kReadings | kNumber},
    {"--dict", Option::Dict, true, kList | kReadings},
    {"--exclude", Option::Exclude, true, kReadings},
    {"--pronounceable", Option::Pronounceable, false, kList},
    {"--max", Option::Max, true, kReadings},
    {"--all", Option::All, false, kReadings},
    {"--keep", Option::Keep, true, kReadings},
    {"--min-length", Option::MinLength, true, kReadings},
    {"--no-names", Option::NoNames, false, kReadings},
    {"--offensive", Option::Offensive, false, kReadings},
    {"--scores", Option::Scores, false, kWords},
    {"--jobs", Option::Jobs, true, kReadings},
};

// An option that belongs only to other commands gives nullptr as well: --scores under rank is
// unknown, since its mask is 2 and rank's bit is 4.
const OptionName* FindOption(Command command, std::string_view name) {
  for (const OptionName& known : kOptions) {
    if (known.name == name && (known.commands & Bit(command)) != 0) return &known;
  }
  return nullptr;
}

// Sets one option from its value; a bad value comes back as the message.
std::optional<std::string> Apply(Option option, std::string_view name, std::string_view value,
                                 CommandOptions& options) {
  switch (option) {
    case Option::Help:
      options.help = true;
      break;
    case Option::Pronounceable:
      options.pronounceable = true;
      break;
    // Shares most with --max, so the later of the two wins: --max 5 --all leaves 0, which means no
    // limit.
    case Option::All:
      options.most = 0;
      break;
    case Option::NoNames:
      options.names = false;
      break;
    case Option::Offensive:
      options.offensive = true;
      break;
    case Option::Scores:
      options.scores = true;
      break;
    case Option::Dial:
      return ReadDial(name, value, options.dial);
    case Option::Dict:
      options.dictionary = value;
      break;
    case Option::Exclude:
      options.exclude = value;
      break;
    case Option::Max:
      return ReadCount(name, value, 1, options.most);
    case Option::Keep:
      return ReadCount(name, value, 0, options.keep);
    case Option::MinLength:
      return ReadCount(name, value, 1, options.minLength);
    case Option::Jobs:
      return ReadCount(name, value, 1, options.jobs);
  }
  return {};
}

}  // namespace

// After a fault, options still holds what the earlier arguments set. The operands are views of the
// arguments' characters, which must outlive options.
std::optional<std::string> ReadOptions(Command command, const std::vector<std::string_view>& args,
                                       CommandOptions& options) {
  bool operandsOnly = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" is too short for an option and becomes an operand; "-5" is taken as an option
    // unless "--" came before it.
    if (operandsOnly || arg.size() < 2 || arg[0] != '-') {
      options.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      operandsOnly = true;
      continue;
    }
    // Without a '=' find gives npos and substr keeps the whole argument; --max=5 is looked up as
    // --max.
    const OptionName* known = FindOption(command, arg.substr(0, arg.find('=')));
    if (known == nullptr) return "unknown option '" + Printable(arg) + "'";
    WrittenOption written;
    if (auto fault = ReadWrittenOption(args, i, known->takesValue, written)) return fault;
    if (auto fault = Apply(known->option, written.name, written.value, options)) return fault;
  }
  return {};
}

}  // namespace lexiphon
