// The interactive program's own arguments (the commands list, words and
// number have theirs in commands/). It takes none; like every Unix command it
// answers --help and --version, and refuses anything else, before it touches
// the terminal.
#pragma once

#include <string>
#include <string_view>

namespace lexiphon {

enum class ArgumentRequest { Run, Help, Version, Refuse };

struct Arguments {
  ArgumentRequest request = ArgumentRequest::Run;
  // The argument refused, as it may be shown on a terminal: control
  // characters become '?', so that no argument can send sequences to it.
  std::string refused;
};

// Reads main's arguments: none runs the program; --help or --version alone
// asks for that answer; anything else is refused.
Arguments ReadArguments(int argc, const char* const* argv);

std::string_view UsageText();
std::string VersionText();

// Answers arguments that ask for no run: the help or the version on
// out and status 0, a refused argument and the usage on err and status 2,
// status 1 when out cannot take the answer.
int AnswerArguments(const Arguments& arguments, int out, int err);

}  // namespace lexiphon
