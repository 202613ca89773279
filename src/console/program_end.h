// The ways a run ends. None of them is an exit() from the middle of the
// program: each is thrown and unwinds to a catch near main, so every
// destructor runs, the list file keeps every byte and the terminal is
// restored.
//
// clang-format off
// | thrown               | by                                          | caught by                      |
// |----------------------|---------------------------------------------|--------------------------------|
// | ClosingRequested     | a recovery screen, on Esc                   | the driver: closing notice     |
// | BreakRequested       | ReadLine, on Ctrl+C or Ctrl+Break           | the driver: EndAfterBreak      |
// | InputEnded           | Console waits, when no key can come         | the driver: FatalReport (62)   |
// | TerminationRequested | the terminal's wait loop and the host's     | RunProgram: channels closed,   |
// |                      | blocking calls, after SIGTERM/HUP/INT/QUIT  | then main re-raises it         |
// |                      | (the first of them: while a list file is    |                                |
// |                      | open the handler absorbs the others)        |                                |
// | ProgramEnd           | CloseAllChannels, FatalReport,              | RunProgram: exit status 0      |
// |                      | EndAfterBreak                               |                                |
// clang-format on
#pragma once

namespace lexiphon {

struct ClosingRequested {};

// "*Break*" is already written behind the entry.
struct BreakRequested {};

struct InputEnded {};

struct TerminationRequested {
  int signal;
};

struct ProgramEnd {};

// The termination signal that has come and that no wait has acted on yet,
// else 0. The signal handler notes it; a call blocked outside the wait loop
// (a write to a reader that has stopped reading) is interrupted by it and asks
// this whether to give up.
int PendingTermination();
// Async-signal-safe: only stores the number.
void NoteTermination(int signal);
// What came, for the wait loop that acts on it; clears it.
int TakeTermination();

// Whether a list file is open. While one is, a termination signal after the
// first is absorbed instead of ending the program at once, so that nothing
// but SIGKILL leaves the file half written: the program ends by the first
// once the file is written and closed. Set by the list file; read by the
// signal handler, so async-signal-safe.
void NoteListFileOpen(bool open);
bool ListFileIsOpen();

}  // namespace lexiphon
