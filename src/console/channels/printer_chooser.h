// Which destination the printer's bytes go to, decided each time a printout
// finds none open: the first parallel printer, or what LEXIPHON_LPT1 names.
#pragma once

#include <memory>
#include <string>

#include "console/channels/host.h"
#include "console/channels/printer_destination.h"

namespace lexiphon {

// An empty redirection means /dev/lp0. A device that takes no byte for
// patienceMilliseconds is not ready.
std::unique_ptr<PrinterDestination> ChoosePrinterDestination(Host& host,
                                                             const std::string& redirection,
                                                             int patienceMilliseconds);

}  // namespace lexiphon
