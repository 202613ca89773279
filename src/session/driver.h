// The program's main flow: the start, one session per number, the closing
// notice.
#pragma once

namespace lexiphon {
struct Program;

// Runs the whole program. Returns 0 after a normal end, or the number of the
// signal that asked the program to end, for main to raise again once the
// terminal is restored.
int RunProgram(Program& program);
void RunSessions(Program& program);
void ChooseChannel(Program& program);
bool AskAnotherNumber(Program& program);
// Writes the closing notice and ends the program; does not return.
[[noreturn]] void ShowClosingNotice(Program& program);
}  // namespace lexiphon
