// Where the printer channel's bytes go: a device kept open until the program
// ends, or, per printout, a file or a spooler's job. The channel keeps the
// column and the line ends; a destination only takes bytes.
#pragma once

namespace lexiphon {

class PrinterDestination {
 public:
  virtual ~PrinterDestination() = default;
  // Called at the start of every attempt of an output operation.
  virtual void BeginOperation() {}
  // Hands one byte to the printer, opening it first when needed; throws
  // OutputFailure when it cannot be taken.
  virtual void Send(char byte) = 0;
  // The printout's last byte has been sent: whatever it needs to reach the
  // paper whole happens here. Fails like Send.
  virtual void EndPrintout() {}
  // Whether the bytes go to the terminal that the program's screen is on,
  // so that the screen no longer shows what the program drew.
  virtual bool WritesToProgramTerminal() const { return false; }
  virtual bool IsOpen() const = 0;
  // Used only when the program ends.
  virtual void Close() = 0;
};

}  // namespace lexiphon
