// The file listing: the whole list appended to the list file.
#pragma once

namespace lexiphon {
struct Program;

// Asks for a file name and appends the whole list to the list file.
void ListToFile(Program& program);
// Blanks columns 3 to 78 of row 13 and leaves the cursor at its column 3.
void ClearMessageLine(Program& program);
// Writes the file-name question at the cursor and reads ListFileName; an
// empty entry takes the number followed by ".LST".
void AskListFileName(Program& program);
}  // namespace lexiphon
