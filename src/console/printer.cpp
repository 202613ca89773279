/*
 * Accepts texts and line ends for the printer and discards them.
 */
#include "console/printer.h"

namespace lexiphon {
void PrinterChannel::WriteText(std::string_view) {}
void PrinterChannel::WriteLine(std::string_view) {}
void PrinterChannel::Close() {}
}  // namespace lexiphon
