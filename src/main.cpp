// LEXIPHON: lists every letter word that a seven-digit telephone number
// spells on a telephone dial.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "console/channels/host.h"
#include "console/channels/printer/spooler.h"
#include "console/tty/terminal.h"
#include "program.h"
#include "session/command_line.h"
#include "session/driver.h"

int main(int argc, char** argv) {
  using namespace lexiphon;
  // lexiphon list | words | number: the command line, no terminal at all.
  if (argc > 1 && IsCommand(argv[1])) {
    return RunCommand(std::vector<std::string_view>(argv + 1, argv + argc), 0, 1, 2);
  }
  // --help, --version and wrong arguments are answered before the terminal
  // is touched.
  const CommandLine line = ReadCommandLine(argc, argv);
  if (line.request != CommandLineRequest::Run) return AnswerCommandLine(line, stdout, stderr);
  int signal = 0;
  {
    const char* redirection = std::getenv("LEXIPHON_LPT1");
    Program program(StartTerminal(SettingsFromEnvironment()), MakeSystemHost(),
                    redirection ? redirection : "",
                    MakeSystemSpooler(PrinterChannel::kPatienceMilliseconds));
    signal = RunProgram(program);
  }  // the terminal is restored here, whatever ended the run
  if (signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return 0;
}
