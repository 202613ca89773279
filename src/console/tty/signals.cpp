#include "console/tty/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include "console/program_end.h"
#include "io/write_all.h"

namespace lexiphon {
namespace {

constexpr std::array kTerminationSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::array kWatchedSignals = {SIGTERM, SIGHUP, SIGINT,  SIGQUIT,  SIGSEGV, SIGBUS,
                                        SIGFPE,  SIGILL, SIGABRT, SIGWINCH, SIGCONT, SIGTSTP};

// Everything a handler touches. Only sig_atomic_t flags, plain descriptors
// and bytes that are set up before the handlers can run.
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gContinued = 0;
int gPipe[2] = {-1, -1};

struct EmergencyState {
  volatile std::sig_atomic_t armed = 0;
  int inputFd = -1;
  bool haveModes = false;
  termios modes{};
  int outputFd = -1;
  std::array<char, 128> bytes{};
  std::size_t length = 0;
};
EmergencyState gEmergency;

struct sigaction gPrevious[kWatchedSignals.size()];

void Wake() {
  if (gPipe[1] < 0) return;
  int saved = errno;
  char byte = 0;
  // A full pipe already holds a wake-up; the byte is not needed.
  [[maybe_unused]] ssize_t ignored = write(gPipe[1], &byte, 1);
  errno = saved;
}

void EmergencyRestore() {
  if (!gEmergency.armed) return;
  gEmergency.armed = 0;
  // A crashing program waits for no one: a full terminal gets what it takes.
  WriteAll(gEmergency.outputFd, std::string_view(gEmergency.bytes.data(), gEmergency.length),
           WhenFull::GiveUp);
  if (gEmergency.haveModes) tcsetattr(gEmergency.inputFd, TCSANOW, &gEmergency.modes);
}

// Lets the signal do what it does by default, from inside its own handler;
// returns the set that unblocked it.
sigset_t RaiseWithDefaultAction(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
  return unblock;
}

// Puts the terminal back and lets the signal do what it does by default.
void DieBySignal(int signal) {
  EmergencyRestore();
  RaiseWithDefaultAction(signal);
}

void OnTermination(int signal) {
  if (PendingTermination() != 0) {
    // The list file is let finish: the first request is acted on once it is
    // written and closed. (Closing a terminal sends two hang-ups: the
    // shell's and the kernel's.)
    if (ListFileIsOpen()) return;
    // A second request while the first still waits for the program to
    // reach a wait (it may be blocked in a write) is not left waiting.
    DieBySignal(signal);
    return;
  }
  NoteTermination(signal);
  Wake();
}

void OnCrash(int signal) { DieBySignal(signal); }

void OnResize(int) {
  gResized = 1;
  Wake();
}

void OnContinue(int) {
  gContinued = 1;
  Wake();
}

void InstallHandler(int signal, void (*handler)(int));

// Stopped from outside: the terminal goes back to the user while the program
// sleeps; on continuing, the handler is installed again and the wait loop
// takes the terminal back.
void OnStop(int signal) {
  int saved = errno;
  bool wasArmed = gEmergency.armed != 0;
  EmergencyRestore();
  sigset_t unblock = RaiseWithDefaultAction(signal);
  // Continued.
  sigprocmask(SIG_BLOCK, &unblock, nullptr);
  InstallHandler(signal, OnStop);
  if (wasArmed) gEmergency.armed = 1;
  gContinued = 1;
  Wake();
  errno = saved;
}

bool IsTermination(int signal) {
  return std::find(kTerminationSignals.begin(), kTerminationSignals.end(), signal) !=
         kTerminationSignals.end();
}

void InstallHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // A request to end must reach a call that blocks outside the wait loop,
  // so it interrupts that call rather than letting it resume.
  action.sa_flags = IsTermination(signal) ? 0 : SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void (*HandlerFor(int signal))(int) {
  if (IsTermination(signal)) return OnTermination;
  if (std::find(kCrashSignals.begin(), kCrashSignals.end(), signal) != kCrashSignals.end()) {
    return OnCrash;
  }
  if (signal == SIGWINCH) return OnResize;
  if (signal == SIGCONT) return OnContinue;
  return OnStop;
}

void MakePipe() {
  if (pipe(gPipe) != 0) {
    gPipe[0] = gPipe[1] = -1;
    return;
  }
  for (int fd : gPipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

}  // namespace

SignalWatch::SignalWatch() {
  MakePipe();
  gResized = 0;
  gContinued = 0;
  TakeTermination();
  for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
    sigaction(kWatchedSignals[i], nullptr, &gPrevious[i]);
    InstallHandler(kWatchedSignals[i], HandlerFor(kWatchedSignals[i]));
  }
}

SignalWatch::~SignalWatch() {
  for (std::size_t i = 0; i < kWatchedSignals.size(); ++i) {
    sigaction(kWatchedSignals[i], &gPrevious[i], nullptr);
  }
  for (int& fd : gPipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int SignalWatch::Descriptor() const { return gPipe[0]; }

SignalEvents SignalWatch::Take() {
  // Cleared only once seen set: a signal in between is taken now or, its
  // byte still in the pipe, at the next wait.
  SignalEvents events;
  if (gResized != 0) {
    gResized = 0;
    events.resized = true;
  }
  if (gContinued != 0) {
    gContinued = 0;
    events.continued = true;
  }
  events.termination = TakeTermination();
  return events;
}

void SignalWatch::Drain() {
  char buffer[64];
  while (gPipe[0] >= 0 && read(gPipe[0], buffer, sizeof buffer) == sizeof buffer) {
  }
}

void SetEmergencyRestore(int inputFd, const termios* saved, int outputFd, std::string_view bytes) {
  gEmergency.armed = 0;
  gEmergency.inputFd = inputFd;
  gEmergency.haveModes = saved != nullptr;
  if (saved) gEmergency.modes = *saved;
  gEmergency.outputFd = outputFd;
  gEmergency.length = std::min(bytes.size(), gEmergency.bytes.size());
  std::copy_n(bytes.begin(), gEmergency.length, gEmergency.bytes.begin());
  gEmergency.armed = 1;
}

void ClearEmergencyRestore() { gEmergency.armed = 0; }

}  // namespace lexiphon
