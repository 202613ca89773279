/*
 * Each function here returns at once and leaves the Program untouched.
 */
#include "words/file_listing.h"
#include "program.h"
namespace lexiphon {
void ListToFile(Program&) {}
void ClearMessageLine(Program&) {}
}  // namespace lexiphon
namespace lexiphon {
void AskListFileName(Program&) {}
}  // namespace lexiphon
