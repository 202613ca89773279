// Which printer a printout goes to: what LEXIPHON_LPT1 names (cups:QUEUE,
// cups:, a path), else CUPS's default destination, else /dev/lp0, chosen as
// each printout begins; and a printout through CUPS in the program, with the
// printer recovery screen and its retry.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/channels/printer/printer_channel.h"
#include "frames/frames.h"
#include "listings/printer_listing.h"
#include "listings/recovery.h"
#include "program.h"
#include "support/failure_number.h"
#include "support/fake_host.h"
#include "support/fake_spooler.h"
#include "support/headless.h"
#include "support/listings.h"

namespace lexiphon {
namespace {

using testing::ExpectedPrinterBytes;
using testing::FailureNumber;
using testing::FakeHost;
using testing::FakeJob;
using testing::FakeSpooler;
using testing::SpoolerCall;

// One short printout, as the listing makes it.
void PrintOut(PrinterChannel& printer) {
  printer.BeginOperation();
  printer.WriteLine("printout");
  printer.BeginOperation();
  printer.WriteLine("\f");
  printer.EndPrintout();
}

constexpr const char* kPrintout = "printout\r\n\f\r\n";

TEST(PrinterChoice, ByRedirectionThenDefaultDestinationThenTheParallelPort) {
  struct Case {
    const char* what;
    std::string redirection;
    std::function<void(FakeSpooler&, FakeHost&)> setUp;
    std::string queue;  // where the job went; empty: to the device
    std::string device;
  };
  auto withDefault = [](FakeSpooler& s, FakeHost&) { s.defaultDestination = "office"; };
  const Case cases[] = {
      {"the default destination", "", withDefault, "office", ""},
      {"a server without a default", "", [](FakeSpooler&, FakeHost&) {}, "", "/dev/lp0"},
      {"no server", "", [](FakeSpooler& s, FakeHost&) { s.serverUp = false; }, "", "/dev/lp0"},
      {"a named queue", "cups:hall", withDefault, "hall", ""},
      {"cups: for the default", "cups:", withDefault, "office", ""},
      {"a path over the default", "/home/out.prn",
       [](FakeSpooler& s, FakeHost& h) {
         s.defaultDestination = "office";
         h.AddDirectory("/home");
       },
       "", "/home/out.prn"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    FakeSpooler spooler;
    spooler.AddQueue("office");
    spooler.AddQueue("hall");
    c.setUp(spooler, host);
    PrinterChannel printer(host, c.redirection, PrinterChannel::kPatienceMilliseconds, &spooler);
    PrintOut(printer);
    if (c.queue.empty()) {
      EXPECT_TRUE(spooler.jobs.empty()) << c.what;
      EXPECT_EQ(host.Bytes(c.device), kPrintout) << c.what;
    } else {
      ASSERT_EQ(spooler.jobs.size(), 1U) << c.what;
      EXPECT_EQ(spooler.jobs[0].job.queue, c.queue) << c.what;
      EXPECT_EQ(spooler.jobs[0].document, kPrintout) << c.what;
      EXPECT_EQ(host.Bytes("/dev/lp0"), "") << c.what;
    }
    // A path is never looked up with the spooler.
    if (!c.redirection.empty() && c.redirection.rfind("cups:", 0) != 0) {
      EXPECT_TRUE(spooler.Calls().empty()) << c.what;
    }
  }
}

TEST(PrinterChoice, WithoutASpoolerCupsNamesNoPrinter) {
  FakeHost host;
  PrinterChannel printer(host, "cups:office");
  EXPECT_EQ(FailureNumber([&] { PrintOut(printer); }), 68);
  PrinterChannel port(host, "");
  PrintOut(port);
  EXPECT_EQ(host.Bytes("/dev/lp0"), kPrintout);
}

TEST(PrinterChoice, IsMadeAsEachPrintoutBegins) {
  FakeHost host;
  FakeSpooler spooler;
  spooler.AddQueue("office");
  PrinterChannel printer(host, "", PrinterChannel::kPatienceMilliseconds, &spooler);
  PrintOut(printer);
  EXPECT_EQ(host.Bytes("/dev/lp0"), kPrintout);
  EXPECT_EQ(host.OpenDescriptors(), 1);  // the port stays open between printouts

  // A printer set up in CUPS while the program runs takes the next printout.
  spooler.defaultDestination = "office";
  PrintOut(printer);
  EXPECT_EQ(host.Bytes("/dev/lp0"), kPrintout);
  ASSERT_EQ(spooler.JobsThat(FakeJob::Fate::Accepted).size(), 1U);
  EXPECT_EQ(host.OpenDescriptors(), 0);  // and the port was closed
}

TEST(PrinterChoice, IsMadeAgainWhileNoByteOfThePrintoutGotThrough) {
  FakeHost host;
  host.Remove("/dev/lp0");
  FakeSpooler spooler;
  spooler.AddQueue("office");
  PrinterChannel printer(host, "", PrinterChannel::kPatienceMilliseconds, &spooler);
  printer.BeginOperation();
  EXPECT_EQ(FailureNumber([&] { printer.WriteLine("printout"); }), 68);
  // Set up while the recovery screen waits: the retry finds it.
  spooler.defaultDestination = "office";
  printer.BeginOperation();
  printer.WriteLine("printout");
  printer.BeginOperation();
  printer.WriteLine("\f");
  printer.EndPrintout();
  ASSERT_EQ(spooler.jobs.size(), 1U);
  EXPECT_EQ(spooler.jobs[0].document, kPrintout);
}

// --- In the program ---------------------------------------------------------------

struct CupsSession {
  CupsSession()
      : keyboard(new testing::HeadlessDevice),
        host(new FakeHost),
        spooler(new FakeSpooler),
        program(std::unique_ptr<testing::HeadlessDevice>(keyboard), std::unique_ptr<FakeHost>(host),
                "cups:office", std::unique_ptr<FakeSpooler>(spooler)) {
    spooler->AddQueue("office");
    keyboard->recordScreens = true;
    InstallRecoveryScreens(program);
    testing::PrepareNumber(program, "2345678");
    DrawWorkScreen(program);
  }
  testing::HeadlessDevice* keyboard;
  FakeHost* host;
  FakeSpooler* spooler;
  Program program;
};

TEST(PrinterThroughCups, SpaceAfterAFailureInTheMiddlePrintsThePrintoutOnceAsANewJob) {
  CupsSession s;
  // The queue's state, the job, its document, ten blocks; then the server is
  // gone.
  s.spooler->FailCall(3 + 10, SpoolerAnswer::Unreachable);
  s.keyboard->Type(" ");
  ListToPrinter(s.program);
  EXPECT_EQ(s.keyboard->beeps, 1);
  const std::string row13 = s.program.console.screen().RowText(13).substr(1, 77);
  EXPECT_EQ(row13.substr(0, row13.find_last_not_of(' ') + 1), " Printing completed.");
  ASSERT_EQ(s.spooler->jobs.size(), 2U);
  EXPECT_EQ(s.spooler->jobs[0].fate, FakeJob::Fate::Cancelled);
  EXPECT_GE(s.spooler->jobs[0].document.size(), 10U * 512);
  EXPECT_EQ(s.spooler->jobs[1].fate, FakeJob::Fate::Accepted);
  EXPECT_EQ(s.spooler->jobs[1].document, ExpectedPrinterBytes("2345678"));
  EXPECT_EQ(s.host->Bytes("/dev/lp0"), "");
}

TEST(PrinterThroughCups, EscCancelsThePrintout) {
  CupsSession s;
  s.spooler->FailNext(SpoolerCall::FinishDocument, SpoolerAnswer::TimedOut);
  s.keyboard->Type("\x1b");
  EXPECT_THROW(ListToPrinter(s.program), ClosingRequested);
  EXPECT_TRUE(s.program.printer.IsOpen());
  // The end of the program closes the channels.
  EXPECT_THROW(CloseAllChannels(s.program.Layer()), ProgramEnd);
  ASSERT_EQ(s.spooler->jobs.size(), 1U);
  EXPECT_EQ(s.spooler->jobs[0].fate, FakeJob::Fate::Cancelled);
}

}  // namespace
}  // namespace lexiphon
