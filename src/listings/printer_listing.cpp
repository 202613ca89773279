#include "listings/printer_listing.h"

#include "listings/file_listing.h"
#include "listings/word_list.h"
#include "program.h"

namespace lexiphon {
namespace {

const ListingChannel::Places kPrinterPlaces{
    FailurePlace::PrinterHeaderFirstPart, FailurePlace::PrinterHeaderSecondPart,
    FailurePlace::PrinterHeaderEmptyLine, FailurePlace::PrinterWordFirstLetters,
    FailurePlace::PrinterWordLastLetters, FailurePlace::PrinterWordLineEnd,
};

}  // namespace

void ListToPrinter(Program& program) {
  Console& console = program.console;
  program.failure.activeRecovery = ActiveRecovery::Printer;
  ClearMessageLine(program);
  console.WriteLine("Sending output to the printer.  One minute, please . . . ");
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
