/*
 * ListToScreen returns at once here, with the Program left untouched.
 */
#include "words/screen_listing.h"
#include "program.h"
namespace lexiphon {
void ListToScreen(Program&) {}
}  // namespace lexiphon
