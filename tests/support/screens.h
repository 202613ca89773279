// Screens the renderer's tests paint: windows on a listing, whose rows share
// more letters the fewer lines apart they are.
#pragma once

#include <string>

#include "console/screen.h"

namespace lexiphon::testing {

// Six seven-letter words a row, the way a listing shows them: line n of a
// list whose letters change more the further apart two lines are.
std::string ListingLine(int line);

// Rows 1 to 22 show lines first to first + 21 of that list, row 23 the
// prompt to go on.
Screen ListingWindow(int first);

}  // namespace lexiphon::testing
