/*
 * Forks a child onto a new pseudo-terminal, replaces it with the program and gathers what it
 * writes until the terminal closes. The keys go in once, when the version line turns up in the
 * output gathered so far. The child is then reaped, and its output is returned only if it exited
 * with status 0.
 */
#include "pty_session.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "io/write_all.h"
#include "version.h"

namespace lexiphon::bench {
namespace {

// The title screen's version line: the first screen is drawn.
const std::string kFirstScreen = "Version " + std::string(kVersion);
constexpr auto kTimeLimit = std::chrono::seconds(60);

[[noreturn]] void RunChild(const std::string& program, std::string_view term) {
  // Set after the fork, so the caller's own environment keeps its values.
  setenv("TERM", std::string(term).c_str(), 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("SSH_CONNECTION");
  execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  // Reached only when execl fails; _exit leaves the parent's copied stdio buffers unflushed.
  _exit(127);
}

void Type(int fd, std::string_view keys) {
  if (WriteAll(fd, keys) != 0) throw std::runtime_error("cannot type into the pseudo-terminal");
}

}  // namespace

std::string RunInPseudoTerminal(const std::string& program, std::string_view keys,
                                std::string_view term) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) throw std::runtime_error("no pseudo-terminal");
  if (child == 0) RunChild(program, term);

  std::string output;
  bool typed = false;
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      close(master);
      throw std::runtime_error("the program did not end in time");
    }
    pollfd readable{master, POLLIN, 0};
    // Waits at most a second, so that a silent program still meets the deadline check above.
    if (poll(&readable, 1, 1000) <= 0) continue;
    char buffer[65536];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO: the program has ended and closed its side
    output.append(buffer, static_cast<std::size_t>(n));
    // Typed only once the program has taken the terminal over, so that the
    // terminal's own echo never shows them.
    if (!typed && output.find(kFirstScreen) != std::string::npos) {
      Type(master, keys);
      typed = true;
    }
  }
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // This is the raw wait status: on Linux an exit code of 1 reads as 256, and a failed execl as
    // 32512.
    throw std::runtime_error("the program ended with status " + std::to_string(status));
  }
  return output;
}

}  // namespace lexiphon::bench
