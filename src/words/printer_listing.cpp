/*
 * ListToPrinter returns at once here, with the Program left untouched.
 */
#include "words/printer_listing.h"
#include "program.h"
namespace lexiphon {
void ListToPrinter(Program&) {}
}  // namespace lexiphon
