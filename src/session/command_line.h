// The command line. The program is interactive and takes no arguments; like
// every Unix command it answers --help and --version, and refuses anything
// else, before it touches the terminal.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace lexiphon {

enum class CommandLineRequest { Run, Help, Version, Refuse };

struct CommandLine {
  CommandLineRequest request = CommandLineRequest::Run;
  // The argument refused, as it may be shown on a terminal: control
  // characters become '?', so that no argument can send sequences to it.
  std::string refused;
};

// Reads main's arguments: none runs the program; --help or --version alone
// asks for that answer; anything else is refused.
CommandLine ReadCommandLine(int argc, const char* const* argv);

std::string_view UsageText();
std::string VersionText();

// Answers a command line that asks for no run: the help or the version on
// out and status 0, a refused argument and the usage on err and status 2,
// status 1 when out cannot take the answer.
int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err);

}  // namespace lexiphon
