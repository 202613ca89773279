// LEXIPHON: lists every letter word that a seven-digit telephone number
// spells on a telephone dial.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "commands/commands.h"
#include "console/channels/host.h"
#include "console/channels/printer/spooler.h"
#include "console/channels/standard_descriptors.h"
#include "console/tty/terminal.h"
#include "engine/shown_text.h"
#include "program.h"
#include "session/arguments.h"
#include "session/driver.h"

namespace {

// The web server is a program of its own: its HTTP library brings OpenSSL,
// zlib and brotli, whose loading would cost every run of the program and
// of its commands more than the run itself. It stands beside the program
// in a build, and in ../libexec/lexiphon/ of an installed one; both are
// found from the program's own place, never from the environment.
int StartServe(char** argv) {
#ifdef LEXIPHON_WITH_SERVE
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  for (const std::filesystem::path& server :
       {self.parent_path() / "lexiphon-serve",
        self.parent_path().parent_path() / "libexec/lexiphon/lexiphon-serve"}) {
    if (!error && ::access(server.c_str(), X_OK) == 0) {
      ::execv(server.c_str(), argv);
      std::fprintf(stderr, "lexiphon: serve: cannot start %s: %s\n",
                   lexiphon::Printable(server.string()).c_str(), std::strerror(errno));
      return 2;
    }
  }
  std::fputs("lexiphon: serve: the web server (lexiphon-serve) is not installed\n", stderr);
#else
  (void)argv;
  std::fputs(
      "lexiphon: serve: this build has no web server (it is built where "
      "libcpp-httplib-dev and nlohmann-json3-dev are installed)\n",
      stderr);
#endif
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lexiphon;
  // Before anything is opened, so that no pipe, file or printer takes 0 to 2.
  const StandardDescriptors standard = GuardStandardDescriptors();
  // lexiphon serve: the web page, no terminal either.
  if (argc > 1 && std::string_view(argv[1]) == "serve") return StartServe(argv);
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
