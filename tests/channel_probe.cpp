// Drives the list file or the printer over the real host, without a
// terminal, for the tests with real faults (tests/faults/*.sh).
//
//   lexiphon_channel_probe list NAME [options]
//   lexiphon_channel_probe printer REDIRECTION [options]
//
// Writes a listing of 234-5678 as the listings do (for the list file: the
// opening, every output operation, the closing; for the printer: the same
// lines ended by a form feed, and the end of the printout) and retries a
// failed operation at once, as the recovery screens do on Space. The printer
// is chosen as the program chooses it (REDIRECTION as LEXIPHON_LPT1, empty
// for none), with the CUPS server that libcups finds. Prints "failure NUMBER
// OPERATION" for every failure, then "done", or "gave up" when the retries ran
// out; at the end the channels are closed as the end of the program closes
// them.
//
// Options:
//   --words N         words in the listing (default 2187)
//   --retries N       retries of failed operations in all (default 0)
//   --between CMD     shell command run after each failure, before the retry
//   --after-open CMD  shell command run once the list file is open
//   --printouts N     printouts sent one after the other (default 1)
//   --between-printouts CMD  shell command run between two printouts
//
// Exit status: 0 when the listing completed, 1 when it gave up, 2 on a bad
// command line.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/channels/host.h"
#include "console/channels/list_file/list_file.h"
#include "console/channels/printer/printer_channel.h"
#include "console/channels/printer/spooler.h"
#include "console/failure.h"
#include "support/listings.h"

namespace {

using lexiphon::OutputFailure;
using lexiphon::testing::ListingEnd;
using lexiphon::testing::ListingOperation;

struct Options {
  std::string channel;
  std::string name;
  int words = 2187;
  int retries = 0;
  std::string between;
  std::string afterOpen;
  int printouts = 1;
  std::string betweenPrintouts;
};

bool Parse(int argc, char** argv, Options& options) {
  if (argc < 3) return false;
  options.channel = argv[1];
  options.name = argv[2];
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const std::string value = argv[i + 1];
    if (option == "--words") {
      options.words = std::stoi(value);
    } else if (option == "--retries") {
      options.retries = std::stoi(value);
    } else if (option == "--between") {
      options.between = value;
    } else if (option == "--after-open") {
      options.afterOpen = value;
    } else if (option == "--printouts") {
      options.printouts = std::stoi(value);
    } else if (option == "--between-printouts") {
      options.betweenPrintouts = value;
    } else {
      return false;
    }
  }
  return (argc - 3) % 2 == 0 && (options.channel == "list" || options.channel == "printer");
}

void RunShell(const std::string& command) {
  if (command.empty()) return;
  std::fflush(stdout);
  if (std::system(command.c_str()) != 0) std::printf("command failed: %s\n", command.c_str());
}

class Runner {
 public:
  explicit Runner(const Options& options) : options_(options) {}

  // Runs one output operation, retrying while retries are left.
  bool Attempt(const std::string& what, const std::function<void()>& operation) {
    for (;;) {
      try {
        operation();
        return true;
      } catch (const OutputFailure& failure) {
        std::printf("failure %d %s\n", failure.number, what.c_str());
        if (retriesUsed_ == options_.retries) return false;
        ++retriesUsed_;
        RunShell(options_.between);
      }
    }
  }

 private:
  const Options& options_;
  int retriesUsed_ = 0;
};

// The first words of 234-5678, as the listings write them.
std::vector<ListingOperation> Listing(const Options& options, ListingEnd end) {
  return lexiphon::testing::ExpectedOperations("2345678", end, options.words);
}

template <class Channel>
bool WriteOperations(Runner& runner, Channel& channel,
                     const std::vector<ListingOperation>& operations) {
  for (std::size_t i = 0; i < operations.size(); ++i) {
    bool done = runner.Attempt("write " + std::to_string(i + 1), [&] {
      channel.BeginOperation();
      for (const auto& piece : operations[i]) {
        if (piece.lineEnd) {
          channel.WriteLine(piece.text);
        } else {
          channel.WriteText(piece.text);
        }
      }
    });
    if (!done) return false;
  }
  return true;
}

bool ListToFile(const Options& options, lexiphon::Host& host) {
  Runner runner(options);
  lexiphon::ListFile file(host);
  bool done = runner.Attempt("open", [&] { file.Open(options.name); });
  if (done) RunShell(options.afterOpen);
  done = done && WriteOperations(runner, file, Listing(options, ListingEnd::File));
  done = done && runner.Attempt("close", [&] { file.Close(); });
  // The end of the program closes a file that is still open.
  try {
    if (file.IsOpen()) file.Close();
  } catch (const OutputFailure& failure) {
    std::printf("failure %d end\n", failure.number);
  }
  return done;
}

bool ListToPrinter(const Options& options, lexiphon::Host& host) {
  using lexiphon::PrinterChannel;
  Runner runner(options);
  std::unique_ptr<lexiphon::Spooler> spooler =
      lexiphon::MakeSystemSpooler(PrinterChannel::kPatienceMilliseconds);
  PrinterChannel printer(host, options.name, PrinterChannel::kPatienceMilliseconds, spooler.get());
  bool done = true;
  for (int printout = 0; done && printout < options.printouts; ++printout) {
    if (printout > 0) RunShell(options.betweenPrintouts);
    done = WriteOperations(runner, printer, Listing(options, ListingEnd::Printer)) &&
           runner.Attempt("end", [&] { printer.EndPrintout(); });
  }
  try {
    printer.Close();
  } catch (const OutputFailure& failure) {
    std::printf("failure %d end\n", failure.number);
  }
  return done;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s list|printer NAME [--words N] [--retries N] [--between CMD] "
                 "[--after-open CMD] [--printouts N] [--between-printouts CMD]\n",
                 argv[0]);
    return 2;
  }
  std::unique_ptr<lexiphon::Host> host = lexiphon::MakeSystemHost();
  const bool done =
      options.channel == "list" ? ListToFile(options, *host) : ListToPrinter(options, *host);
  std::printf(done ? "done\n" : "gave up\n");
  return done ? 0 : 1;
}
