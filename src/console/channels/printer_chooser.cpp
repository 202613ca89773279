#include "console/channels/printer_chooser.h"

#include <cerrno>

#include "console/channels/printer_device.h"
#include "console/channels/printer_file.h"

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

std::unique_ptr<PrinterDestination> ChoosePrinterDestination(Host& host,
                                                             const std::string& redirection,
                                                             int patienceMilliseconds) {
  if (!redirection.empty() && NamesFile(host, redirection)) {
    return std::make_unique<PrinterFile>(host, redirection);
  }
  return std::make_unique<PrinterDevice>(host, redirection, patienceMilliseconds);
}

}  // namespace lexiphon
