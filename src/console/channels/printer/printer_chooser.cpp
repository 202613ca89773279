#include "console/channels/printer/printer_chooser.h"

#include <cerrno>

#include "console/channels/printer/cups_printer.h"
#include "console/channels/printer/printer_device.h"
#include "console/channels/printer/printer_file.h"

namespace lexiphon {
namespace {

// A regular file, or nothing yet: printing to a file, which the printout
// creates. Anything else is a device for PrinterDevice to accept or refuse.
bool NamesFile(Host& host, const std::string& path) {
  HostResult<FileStatus> status = host.StatusOfPath(path);
  if (!status.Ok()) return status.error == ENOENT;
  return status.value.kind == FileKind::Regular;
}

}  // namespace

std::string PrinterFor(const std::string& redirection, Spooler& spooler) {
  if (!redirection.empty()) return redirection;
  SpoolerResult<std::optional<std::string>> found = spooler.DefaultDestination();
  if (found.Ok() && found.value) return "cups:" + *found.value;
  return "";
}

std::unique_ptr<PrinterDestination> ChoosePrinterDestination(Host& host, const std::string& printer,
                                                             int patienceMilliseconds,
                                                             Spooler& spooler) {
  if (std::optional<std::string> queue = CupsQueueOf(printer)) {
    return std::make_unique<CupsPrinter>(spooler, *queue);
  }
  if (!printer.empty() && NamesFile(host, printer)) {
    return std::make_unique<PrinterFile>(host, printer);
  }
  return std::make_unique<PrinterDevice>(host, printer, patienceMilliseconds);
}

}  // namespace lexiphon
