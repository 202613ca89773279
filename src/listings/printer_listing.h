#pragma once

namespace lexiphon {
struct Program;
// Sends the whole list to the printer, ended by a form feed.
void ListToPrinter(Program& program);
}  // namespace lexiphon
