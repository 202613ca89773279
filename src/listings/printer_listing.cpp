#include "listings/printer_listing.h"

#include "listings/file_listing.h"
#include "program.h"

namespace lexiphon {

const ListingPlaces kPrinterPlaces{
    FailurePlace::PrinterHeaderFirstPart, FailurePlace::PrinterHeaderSecondPart,
    FailurePlace::PrinterHeaderEmptyLine, FailurePlace::PrinterWordFirstLetters,
    FailurePlace::PrinterWordLastLetters, FailurePlace::PrinterWordLineEnd,
};

void WriteSendingMessage(Program& program) {
  program.console.WriteText("Sending output to the printer.  One minute, please . . . ");
}

void ListToPrinter(Program& program) {
  Console& console = program.console;
  program.failure.activeRecovery = ActiveRecovery::Printer;
  ClearMessageLine(program);
  WriteSendingMessage(program);
  console.WriteLine("");
  // A printer takes its time: the message is seen while it prints.
  console.Show();

  ListingChannel channel(program.printer, program.Layer(), kPrinterPlaces);
  WriteListHeader(program, channel);
  int wordCounter = 0;
  EnumerateWords(program, channel, wordCounter);
  // The form feed stands on the last line of words, right after its blanks.
  channel.Run(FailurePlace::PrinterFormFeed, [](TextChannel& printer) { printer.WriteLine("\f"); });
  // A file or a spooler's job gets the printout whole only once it is ended.
  RunOutputOperation(program.Layer(), FailurePlace::PrinterEndOfPrintout,
                     [&] { program.printer.EndPrintout(); });

  ClearMessageLine(program);
  console.WriteLine("Printing completed.");
  console.WriteLine("");
}

}  // namespace lexiphon
