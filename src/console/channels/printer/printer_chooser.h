// Which destination the printer's bytes go to, decided as each printout
// begins: what LEXIPHON_LPT1 names (a CUPS queue as "cups:QUEUE", CUPS's
// default as "cups:", or a path), else CUPS's default destination when a
// server answers and has one, else the first parallel printer.
#pragma once

#include <memory>
#include <string>

#include "console/channels/host.h"
#include "console/channels/printer/printer_destination.h"
#include "console/channels/printer/spooler.h"

namespace lexiphon {

// What the printer is now: the redirection when there is one, else
// "cups:QUEUE" for CUPS's default destination, else "" for /dev/lp0.
std::string PrinterFor(const std::string& redirection, Spooler& spooler);

// The destination for what PrinterFor gave. A device that takes no byte for
// patienceMilliseconds is not ready.
std::unique_ptr<PrinterDestination> ChoosePrinterDestination(Host& host, const std::string& printer,
                                                             int patienceMilliseconds,
                                                             Spooler& spooler);

}  // namespace lexiphon
