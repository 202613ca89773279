// The printer listing: the whole list sent to the printer.
#pragma once

#include "listings/word_list.h"

namespace lexiphon {
struct Program;

// Where each kind of the list's output operations fails on the printer.
extern const ListingPlaces kPrinterPlaces;

// Sends the whole list to the printer, ended by a form feed.
void ListToPrinter(Program& program);
// Writes "Sending output to the printer.  One minute, please . . . " at the
// cursor, without a line end: the listing ends the line, the printer
// recovery screen does not.
void WriteSendingMessage(Program& program);
}  // namespace lexiphon
