#pragma once

namespace lexiphon {
struct Program;
// Reads the seven digits of a telephone number on row 10 of the work screen.
void EnterPhoneNumber(Program& program);
}  // namespace lexiphon
