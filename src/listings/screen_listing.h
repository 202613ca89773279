#pragma once

namespace lexiphon {
struct Program;
// Lists every word on the screen, 132 to a screenful.
void ListToScreen(Program& program);
}  // namespace lexiphon
