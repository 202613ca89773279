// The file listing: the whole list appended to the list file.
#pragma once

#include "listings/word_list.h"

namespace lexiphon {
struct Program;

// Where each kind of the list's output operations fails on the list file.
extern const ListingPlaces kListFilePlaces;

// Asks for a file name and appends the whole list to the list file.
void ListToFile(Program& program);
// Blanks columns 3 to 78 of row 13 and leaves the cursor at its column 3.
void ClearMessageLine(Program& program);
// Writes the file-name question at the cursor and reads ListFileName; an
// empty entry takes the number followed by ".LST".
void AskListFileName(Program& program);
// Writes "Writing to NAME.  One minute, please . . .  " at the cursor, without
// a line end: the listing ends the line, the disk recovery screen does not.
void WriteWritingMessage(Program& program);
}  // namespace lexiphon
