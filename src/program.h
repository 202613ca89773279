// All program-wide state, for the whole run. The procedures receive it by
// reference; a test builds one over test doubles.
#pragma once

#include <memory>
#include <string>

#include "console/channels/host.h"
#include "console/channels/list_file/list_file.h"
#include "console/channels/printer/printer_channel.h"
#include "console/channels/printer/spooler.h"
#include "console/console.h"
#include "console/failure.h"
#include "dialed_number.h"
#include "lexicon/letter_table.h"

namespace lexiphon {

struct Program {
  // Without a spooler no CUPS server ever answers.
  Program(std::unique_ptr<ConsoleDevice> device, std::unique_ptr<Host> hostLayer,
          std::string printerPath, std::unique_ptr<Spooler> spoolerLayer = nullptr)
      : console(std::move(device)),
        host(std::move(hostLayer)),
        spooler(std::move(spoolerLayer)),
        listFile(*host),
        printer(*host, std::move(printerPath), PrinterChannel::kPatienceMilliseconds,
                spooler.get()) {
    // A printer on the program's own terminal writes over the screen.
    printer.WhenScreenWrittenOver([this] { console.ScreenWrittenOver(); });
  }

  ConsoleLayer Layer() { return ConsoleLayer{console, listFile, printer, failure}; }

  Console console;
  std::unique_ptr<Host> host;
  std::unique_ptr<Spooler> spooler;
  ListFile listFile;
  PrinterChannel printer;
  FailureState failure;

  LetterTable letterTable;
  DialedNumber dialedNumber;
  WordPlan wordPlan;
  std::string listFileName;
  bool showTitleBar = true;
};

}  // namespace lexiphon
