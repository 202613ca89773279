// LEXIPHON: lists every letter word that a seven-digit telephone number
// spells on a telephone dial.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "console/channels/host.h"
#include "console/channels/printer/spooler.h"
#include "console/channels/standard_descriptors.h"
#include "console/tty/terminal.h"
#include "program.h"
#ifdef LEXIPHON_WITH_SERVE
#include "serve/serve_command.h"
#endif
#include "session/arguments.h"
#include "session/driver.h"

int main(int argc, char** argv) {
  using namespace lexiphon;
  // Before anything is opened, so that no pipe, file or printer takes 0 to 2.
  const StandardDescriptors standard = GuardStandardDescriptors();
  // lexiphon serve: the web page, no terminal either.
  if (argc > 1 && std::string_view(argv[1]) == "serve") {
#ifdef LEXIPHON_WITH_SERVE
    return RunServe(std::vector<std::string_view>(argv + 2, argv + argc), 1, 2);
#else
    std::fputs(
        "lexiphon: serve: this build has no web server (it is built where "
        "libcpp-httplib-dev and nlohmann-json3-dev are installed)\n",
        stderr);
    return 2;
#endif
  }
  // lexiphon list | words | rank | number: the command line, no terminal.
  if (argc > 1 && IsCommand(argv[1])) {
    if (standard.closed[STDOUT_FILENO]) {
      // The results would go to /dev/null: no silent success.
      std::fputs("lexiphon: cannot write the results: standard output is closed\n", stderr);
      return 2;
    }
    // A closed standard input is no empty one: reading it fails, and says so.
    const int in = standard.closed[STDIN_FILENO] ? -1 : STDIN_FILENO;
    return RunCommand(std::vector<std::string_view>(argv + 1, argv + argc), in, 1, 2);
  }
  // --help, --version and wrong arguments are answered before the terminal
  // is touched.
  const Arguments arguments = ReadArguments(argc, argv);
  if (arguments.request != ArgumentRequest::Run) {
    if (arguments.request != ArgumentRequest::Refuse && standard.closed[STDOUT_FILENO]) {
      // The answer would go to /dev/null: as for the commands, no silent
      // success.
      std::fputs("lexiphon: cannot write the answer: standard output is closed\n", stderr);
      return 1;
    }
    return AnswerArguments(arguments, STDOUT_FILENO, STDERR_FILENO);
  }
  if (standard.closed[STDOUT_FILENO] || standard.unguarded) {
    std::fputs(standard.closed[STDOUT_FILENO]
                   ? "lexiphon: standard output is closed: there is no screen to write to\n"
                   : "lexiphon: /dev/null cannot be opened for a closed standard descriptor\n",
               stderr);
    return 1;
  }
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
