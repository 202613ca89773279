#pragma once

namespace lexiphon {
struct Program;
// Asks for a file name and appends the whole list to the list file.
void ListToFile(Program& program);
// Blanks columns 3 to 78 of row 13 and leaves the cursor at its column 3.
void ClearMessageLine(Program& program);
}  // namespace lexiphon
