#include "console/channels/printer/printer_device.h"

#include <cerrno>
#include <utility>

#include "console/channels/descriptor.h"
#include "console/channels/destination_kinds.h"
#include "console/channels/device_writer.h"
#include "console/channels/errno_map.h"
#include "console/channels/fail.h"
#include "console/channels/printer/printer_path.h"

namespace lexiphon {
namespace {

constexpr const char* kPrinterPort = "/dev/lp0";

}  // namespace

PrinterDevice::~PrinterDevice() {
  try {
    Close();
  } catch (const OutputFailure&) {
    // Every byte was handed to the device already.
  }
}

void PrinterDevice::Close() {
  if (file_ < 0) return;
  const int file = std::exchange(file_, -1);
  port_ = false;
  programTerminal_ = false;
  host_.RestoreTerminal(file);
  if (SystemError closing = host_.Close(file); closing != 0) Fail(PrinterWriteError(closing));
}

// Hands one byte to the device, waiting while it is busy.
void PrinterDevice::Send(char byte) {
  if (file_ < 0) OpenDevice();
  const DeviceResult sent = SendByteToDevice(host_, file_, byte, patience_, port_);
  switch (sent.answer) {
    case DeviceAnswer::Taken:
      return;
    case DeviceAnswer::Refused:
      // Refused without a report: nothing more will get through.
      Fail(errors::kDeviceUnavailable);
    case DeviceAnswer::NothingTaken:
      Fail(port_ ? PortFault() : errors::kDeviceTimeout);
    case DeviceAnswer::Failed:
      if (port_ && sent.error == EIO) Fail(PortFault());
      Fail(PrinterWriteError(sent.error));
  }
}

ErrorNumber PrinterDevice::PortFault() {
  HostResult<int> status = host_.PrinterStatus(file_);
  return PrinterPortError(status.Ok(), status.value);
}

// What a printer may be: a line printer, a sink, a terminal, or (named by
// the redirection) a FIFO that a spooler reads. Anything else is no printer,
// and is never opened.
bool PrinterDevice::MayPrintTo(const FileStatus& status, bool redirected) {
  if (status.kind == FileKind::Fifo) return redirected;
  return IsSinkDevice(status) || IsTerminalDevice(status);
}

// The channel stays not opened when this fails, and the next byte tries
// again. The node is judged by what the walk found, before it is opened:
// opening some devices already does something.
void PrinterDevice::OpenDevice() {
  const bool redirected = !devicePath_.empty();
  PrinterPlace place = WalkPrinterPath(host_, redirected ? devicePath_ : kPrinterPort);
  const FileStatus& node = place.node.status;
  if (!place.node.exists || !MayPrintTo(node, redirected)) Fail(errors::kDeviceUnavailable);
  HostResult<int> opened = host_.OpenAt(place.NodeDirectory(), place.node.name,
                                        OpenMode::PrinterPort, LinkRule::NoFollow);
  if (!opened.Ok()) {
    // A FIFO without its reader: the spooler is not there yet.
    if (opened.error == ENXIO && node.kind == FileKind::Fifo) Fail(errors::kDeviceTimeout);
    Fail(errors::kDeviceUnavailable);
  }
  AcceptDevice(opened.value, node);
}

// What was opened must be what the walk judged: a name swapped meanwhile
// for another node is refused.
void PrinterDevice::AcceptDevice(int opened, const FileStatus& judged) {
  Descriptor file(host_, opened);
  HostResult<FileStatus> status = host_.Status(file.get());
  if (!status.Ok() || !SameNode(status.value, judged)) Fail(errors::kDeviceUnavailable);
  const FileKind kind = status.value.kind;
  bool port = false;
  bool terminal = false;
  if (kind == FileKind::CharacterDevice) {
    port = host_.PrinterStatus(file.get()).Ok();
    if (port) {
      // Without this the driver waits for an off-line printer for ever.
      if (host_.AbortOnPrinterError(file.get()) != 0) Fail(errors::kDeviceUnavailable);
    } else if (SystemError raw = host_.MakeRaw(file.get()); raw == 0) {
      terminal = true;
    } else if (raw != ENOTTY) {
      Fail(errors::kDeviceUnavailable);
    }
  }
  programTerminal_ = terminal && host_.IsProgramTerminal(file.get());
  file_ = file.Keep();
  port_ = port;
}

}  // namespace lexiphon
