// The printer channel: the column with its fit rule and automatic line end,
// the opening by the first byte, and the numbers of the printer's failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "console/channels/list_file/list_file.h"
#include "console/channels/printer/printer_channel.h"
#include "console/failure.h"
#include "support/failure_number.h"
#include "support/fake_host.h"
#include "support/listings.h"

namespace lexiphon {
namespace {

using testing::FailureNumber;
using testing::FakeHost;
using testing::FakeNode;
using testing::HostCall;
using testing::kProcFileSystem;
using testing::kSysFileSystem;
using testing::kTerminalFileSystem;

// --- The column ---------------------------------------------------------------

struct ColumnCase {
  const char* what;
  std::vector<std::pair<std::string, bool>> writes;  // text, with a line end
  std::string bytes;
  int column;
};

// GoogleTest finds this by the argument's type and prints a failing case by its name instead of
// dumping the bytes of the struct.
void PrintTo(const ColumnCase& c, std::ostream* out) { *out << c.what; }

class PrinterColumn : public ::testing::TestWithParam<ColumnCase> {};

// All writes of a case go through one channel, so the column left by one write is where the next
// begins. No operation is begun and the channel is not closed before the comparison: a byte has to
// be on the device as soon as the write returns.
TEST_P(PrinterColumn, SendsTheBytesAndCountsTheColumn) {
  FakeHost host;
  // An empty redirection with no spooler handed in leads to /dev/lp0, which the fake host provides
  // from the start.
  PrinterChannel printer(host, "");
  for (const auto& [text, lineEnd] : GetParam().writes) {
    if (lineEnd) {
      printer.WriteLine(text);
    } else {
      printer.WriteText(text);
    }
  }
  EXPECT_EQ(host.Bytes("/dev/lp0"), GetParam().bytes);
  EXPECT_EQ(printer.Column(), GetParam().column);
}

// One byte short of a full line and exactly a full line: the two sides of the 80-column limit.
const std::string k79(79, 'x');
const std::string k80(80, 'x');

// The fit rule compares the column plus the text's length with 80. At column 79, "ab" would need
// 81, so a line end goes out first and the column becomes 2; "a" needs exactly 80, stays on the
// line, and as the 80th byte brings the line end after it. The rule is applied once, before the
// text: 90 bytes at column 3 start on a new line, fill 80 columns, wrap, and leave 10. At column 0
// there is nothing to gain by moving, so 100 bytes simply wrap after 80.
INSTANTIATE_TEST_SUITE_P(
    Rules, PrinterColumn,
    ::testing::Values(
        ColumnCase{"line end", {{"ab", true}}, "ab\r\n", 0},
        ColumnCase{"empty line", {{"", true}}, "\r\n", 0},
        ColumnCase{"80th byte ends the line", {{k80, false}}, k80 + "\r\n", 0},
        ColumnCase{"and a line end after it is an empty line", {{k80, true}}, k80 + "\r\n\r\n", 0},
        ColumnCase{"fit rule", {{k79, false}, {"ab", false}}, k79 + "\r\nab", 2},
        ColumnCase{"what fits is not moved", {{k79, false}, {"a", false}}, k79 + "a\r\n", 0},
        ColumnCase{"no fit rule at column 0",
                   {{std::string(100, 'y'), false}},
                   std::string(80, 'y') + "\r\n" + std::string(20, 'y'),
                   20},
        ColumnCase{"fit rule once per write",
                   {{"abc", false}, {std::string(90, 'z'), false}},
                   "abc\r\n" + std::string(80, 'z') + "\r\n" + std::string(10, 'z'),
                   10},
        ColumnCase{"an empty text sends nothing", {{k79, false}, {"", false}}, k79, 79},
        ColumnCase{"form feed keeps the column", {{"abc\f", false}}, "abc\f", 3},
        ColumnCase{"form feed with a line end", {{"\f", true}}, "\f\r\n", 0},
        ColumnCase{"backspace takes one off", {{"abc\b", false}}, "abc\b", 2},
        ColumnCase{"backspace stops at 0", {{"\b\bab", false}}, "\b\bab", 2},
        ColumnCase{"CR in a text is followed by LF", {{"ab\rcd", false}}, "ab\r\ncd", 2},
        ColumnCase{"LF and tab leave the column", {{"ab\ncd\t", false}}, "ab\ncd\t", 4},
        ColumnCase{"bytes above 127 count", {{"\xc9\xcd\xbb", false}}, "\xc9\xcd\xbb", 3},
        ColumnCase{"column carried across writes",
                   {{"abc", false}, {"de", true}, {"f", false}},
                   "abcde\r\nf",
                   1}));

TEST(PrinterListing, APrintoutIsTheListingWithAFormFeedForTheClosingLines) {
  FakeHost host;
  PrinterChannel printer(host, "");
  // The size can be worked out: a header of 63 characters and two line ends (67), 2187 words of 12
  // bytes (26244), six words to a line and so 365 line ends (730), and one form feed make 27042.
  const std::vector<testing::ListingOperation> operations =
      testing::ExpectedOperations("2345678", testing::ListingEnd::Printer);
  for (const testing::ListingOperation& operation : operations) {
    for (const testing::ListingPiece& piece : operation) {
      if (piece.lineEnd) {
        printer.WriteLine(piece.text);
      } else {
        printer.WriteText(piece.text);
      }
    }
  }
  EXPECT_EQ(host.Bytes("/dev/lp0").size(), 27042U);
  EXPECT_EQ(host.Bytes("/dev/lp0"), testing::ListingBytes(operations));
}

// --- Opening ------------------------------------------------------------------

TEST(PrinterOpening, TheFirstByteOpensThePortAndAbortsOnErrors) {
  FakeHost host;
  PrinterChannel printer(host, "");
  // An empty text has no first byte, so it must not touch the host at all: no walk, no opening, no
  // call recorded.
  printer.WriteText("");
  EXPECT_FALSE(printer.IsOpen());
  EXPECT_TRUE(host.Calls().empty());
  printer.WriteText("a");
  EXPECT_TRUE(printer.IsOpen());
  EXPECT_TRUE(host.Find("/dev/lp0")->abortOnError);
  // A device stays open after a write, so the descriptor is given back by Close and not by the end
  // of the text.
  printer.Close();
  EXPECT_FALSE(printer.IsOpen());
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

TEST(PrinterOpening, WithoutAPortEveryRetryTriesTheDeviceAnew) {
  FakeHost host;
  host.Remove("/dev/lp0");
  PrinterChannel printer(host, "");
  // The same channel is used for all tries. A refused opening must leave nothing behind in it,
  // neither a descriptor nor a remembered failure, or the port added further down would not be
  // found.
  for (int retry = 0; retry < 3; ++retry) {
    EXPECT_EQ(FailureNumber([&] { printer.WriteLine("a"); }), 68);
    EXPECT_FALSE(printer.IsOpen());
  }
  // Each try walks to the device from the root.
  int walks = 0;
  // The comparison counts as 0 or 1, so the sum is the number of directory openings. One for each
  // of the three tries shows that no result of an earlier walk is reused.
  for (const FakeHost::CallRecord& record : host.Calls())
    walks += record.call == HostCall::OpenDirectory;
  EXPECT_EQ(walks, 3);
  host.AddPrinterPort("/dev/lp0");
  printer.WriteLine("a");
  // The three failed tries sent nothing, so the device holds one line and not four.
  EXPECT_EQ(host.Bytes("/dev/lp0"), "a\r\n");
  printer.Close();
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

TEST(PrinterOpening, RefusedDevices) {
  struct Case {
    const char* what;
    std::string redirection;
    std::function<void(FakeHost&)> setUp;
    ErrorNumber number;
  };
  // All but one of these are 68, the number for having no usable printer. The FIFO without its
  // reader is 24, not ready, because the same path can work as soon as a reader comes.
  const Case cases[] = {
      {"lp0 is a file", "",
       [](FakeHost& h) {
         h.Remove("/dev/lp0");
         h.AddFile("/dev/lp0");
       },
       68},
      {"lp0 is a FIFO", "",
       [](FakeHost& h) {
         h.Remove("/dev/lp0");
         h.AddNode("/dev/lp0", FileKind::Fifo);
       },
       68},
      {"no driver", "", [](FakeHost& h) { h.Find("/dev/lp0")->noDriver = true; }, 68},
      // The walk opens /dev, then the device.
      {"busy", "", [](FakeHost& h) { h.FailLater(HostCall::OpenAt, 1, EBUSY); }, 68},
      {"abort refused", "", [](FakeHost& h) { h.FailNext(HostCall::AbortOnPrinterError, EIO); },
       68},
      {"redirection to a directory", "/tmp", [](FakeHost& h) { h.AddDirectory("/tmp"); }, 68},
      {"redirection to a missing directory", "/nowhere/out.prn", [](FakeHost&) {}, 68},
      {"redirection to a disk device", "/dev/sda",
       [](FakeHost& h) { h.AddNode("/dev/sda", FileKind::BlockDevice); }, 68},
      {"redirection to a socket", "/run/lp.sock",
       [](FakeHost& h) { h.AddNode("/run/lp.sock", FileKind::Socket); }, 68},
      {"terminal that cannot be set raw", "/dev/pts/3",
       [](FakeHost& h) {
         h.AddDevice("/dev/pts/3", 136, 3).terminal = true;
         h.FailNext(HostCall::MakeRaw, EIO);
       },
       68},
      {"FIFO without its reader", "/spool",
       [](FakeHost& h) { h.AddNode("/spool", FileKind::Fifo).hasReader = false; }, 24},
  };
  for (const Case& c : cases) {
    FakeHost host;
    c.setUp(host);
    PrinterChannel printer(host, c.redirection);
    // One byte is enough, as the opening is part of sending the first byte and its failure comes
    // out of WriteText.
    EXPECT_EQ(FailureNumber([&] { printer.WriteText("a"); }), c.number) << c.what;
    EXPECT_FALSE(printer.IsOpen()) << c.what;
    // Some cases fail after the node has been opened, such as the refused abort option and the
    // terminal that cannot be set raw. The channel has to close that descriptor itself, since it
    // does not count as open and a later Close has nothing to go by.
    EXPECT_EQ(host.OpenDescriptors(), 0) << c.what;
    EXPECT_NO_THROW(printer.Close());
  }
}

// The redirection never reaches the kernel's settings or a device whose
// bytes mean something: such a node is not even opened.
TEST(PrinterOpening, KernelFilesAndDevicesAreNoPrinters) {
  struct Case {
    const char* what;
    const char* redirection;
    // Returns the node whose contents are at stake, which need not be the one at the redirection's
    // path: for the link it is the setting that the link leads to.
    std::function<FakeNode&(FakeHost&)> setUp;
  };
  const Case cases[] = {
      {"the kernel log", "/dev/kmsg",
       [](FakeHost& h) -> FakeNode& { return h.AddDevice("/dev/kmsg", 1, 11); }},
      {"memory", "/dev/mem",
       [](FakeHost& h) -> FakeNode& { return h.AddDevice("/dev/mem", 1, 1); }},
      {"zero", "/dev/zero",
       [](FakeHost& h) -> FakeNode& { return h.AddDevice("/dev/zero", 1, 5); }},
      {"always full", "/dev/full",
       [](FakeHost& h) -> FakeNode& { return h.AddDevice("/dev/full", 1, 7); }},
      {"the terminal multiplexer", "/dev/ptmx",
       [](FakeHost& h) -> FakeNode& { return h.AddDevice("/dev/ptmx", 5, 2); }},
      {"a serial port", "/dev/ttyS0",
       [](FakeHost& h) -> FakeNode& { return h.AddDevice("/dev/ttyS0", 4, 64); }},
      {"a USB serial port", "/dev/ttyUSB0",
       [](FakeHost& h) -> FakeNode& { return h.AddDevice("/dev/ttyUSB0", 188, 0); }},
      {"a watchdog", "/dev/watchdog",
       [](FakeHost& h) -> FakeNode& { return h.AddDevice("/dev/watchdog", 10, 130); }},
      {"a USB device that is no printer", "/dev/usb/hiddev0",
       [](FakeHost& h) -> FakeNode& { return h.AddDevice("/dev/usb/hiddev0", 180, 96); }},
      {"a kernel setting", "/proc/sys/kernel/hostname",
       [](FakeHost& h) -> FakeNode& {
         // AddFile makes a regular file here just as it does for an ordinary redirection, so the
         // file system is what marks the node as a kernel setting.
         h.AddDirectory("/proc").fileSystem = kProcFileSystem;
         FakeNode& setting = h.AddFile("/proc/sys/kernel/hostname", "host\n");
         setting.fileSystem = kProcFileSystem;
         return setting;
       }},
      {"a link to a kernel setting", "/home/out.prn",
       [](FakeHost& h) -> FakeNode& {
         FakeNode& setting = h.AddFile("/sys/power/state", "mem\n");
         setting.fileSystem = kSysFileSystem;
         h.AddLink("/home/out.prn", "/sys/power/state");
         return setting;
       }},
  };
  for (const Case& c : cases) {
    FakeHost host;
    FakeNode& node = c.setUp(host);
    // Taken after the set-up and before the channel exists, so that a setting which already has
    // contents, such as "host\n", is compared with itself.
    const std::string before = node.bytes;
    PrinterChannel printer(host, c.redirection);
    EXPECT_EQ(FailureNumber([&] { printer.WriteText("a"); }), 68) << c.what;
    EXPECT_EQ(node.bytes, before) << c.what;
    // For a device the opening alone may already have an effect, so unchanged bytes would not be
    // enough and the openings must be 0. For the settings, which are regular files here, the
    // unchanged bytes are the check.
    if (node.kind == FileKind::CharacterDevice) {
      EXPECT_EQ(node.openings, 0) << c.what;
    }
    EXPECT_EQ(host.OpenDescriptors(), 0) << c.what;
  }
}

// Root printing to a FIFO or a terminal through what another user laid:
// the device's path is walked by the rules of the list file's walk, and a
// node that they refuse is never opened.
TEST(PrinterOpening, AnotherUsersTrapsNeverReachAFifoOrTerminal) {
  constexpr std::uint32_t kRoot = 0;
  constexpr std::uint32_t kOther = 4242;
  struct Case {
    const char* what;
    const char* redirection;
    std::function<void(FakeHost&)> setUp;
    // The node that would get the byte if the redirection were followed. It is empty for the pipe,
    // whose link text "pipe:[4242]" names no node that could be looked up afterwards.
    const char* receiver;
    // 0 stands for a printout that goes through. The accepted cases matter as much as the refused
    // ones: they show that links and FIFOs are not refused as such, but by who owns them and where
    // they lie.
    ErrorNumber number;
  };
  const Case cases[] = {
      {"their link in /tmp to root's FIFO", "/tmp/LP",
       [](FakeHost& h) { h.AddLink("/tmp/LP", "/root/lp").owner = kOther; }, "/root/lp", 68},
      {"their FIFO in /tmp", "/tmp/spool",
       [](FakeHost& h) { h.AddNode("/tmp/spool", FileKind::Fifo).owner = kOther; }, "/tmp/spool",
       68},
      {"their link in their own directory to root's FIFO", "/home/other/LP",
       [](FakeHost& h) { h.AddLink("/home/other/LP", "/root/lp").owner = kOther; }, "/root/lp", 68},
      {"their link to root's other terminal", "/home/other/TTY",
       [](FakeHost& h) { h.AddLink("/home/other/TTY", "/dev/pts/5").owner = kOther; }, "/dev/pts/5",
       68},
      {"another process's pipe through /proc", "/proc/77/fd/0",
       [](FakeHost& h) {
         h.AddDirectory("/proc").fileSystem = kProcFileSystem;
         h.AddDirectory("/proc/77/fd").owner = kOther;
         h.AddLink("/proc/77/fd/0", "pipe:[4242]").owner = kOther;
       },
       "", 68},
      {"root's own link in /tmp to root's FIFO", "/tmp/ROOT",
       [](FakeHost& h) { h.AddLink("/tmp/ROOT", "/root/lp").owner = kRoot; }, "/root/lp", 0},
      {"their link to their own FIFO", "/home/other/OWN",
       [](FakeHost& h) {
         h.AddNode("/home/other/spool", FileKind::Fifo).owner = kOther;
         // The target is relative and so resolves from the link's own directory, to
         // /home/other/spool. Link and FIFO have the same owner, which is why root may follow this
         // one.
         h.AddLink("/home/other/OWN", "spool").owner = kOther;
       },
       "/home/other/spool", 0},
      {"root's terminal, where devpts holds it", "/dev/pts/5", [](FakeHost&) {}, "/dev/pts/5", 0},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.SetUser(kRoot);
    FakeNode& tmp = host.AddDirectory("/tmp");
    tmp.owner = kRoot;
    // The sticky, world-writable mode of a usual /tmp: any user can lay a node here, so an entry's
    // owner tells more than the directory's.
    tmp.permissions = 01777;
    host.AddDirectory("/root").owner = kRoot;
    FakeNode& fifo = host.AddNode("/root/lp", FileKind::Fifo);
    fifo.owner = kRoot;
    fifo.permissions = 0600;
    host.AddDirectory("/home/other").owner = kOther;
    // Marks the directory as a terminal file system, which the last case relies on: root's
    // terminal is accepted there by its plain path.
    host.AddDirectory("/dev/pts").fileSystem = kTerminalFileSystem;
    FakeNode& tty = host.AddDevice("/dev/pts/5", 136, 5);
    tty.owner = kRoot;
    tty.terminal = true;
    // Runs after the common tree is built, because the cases add their links and FIFOs to its
    // directories.
    c.setUp(host);
    PrinterChannel printer(host, c.redirection);
    EXPECT_EQ(FailureNumber([&] { printer.WriteText("a"); }), c.number) << c.what;
    if (*c.receiver != '\0') {
      EXPECT_EQ(host.Bytes(c.receiver), c.number == 0 ? "a" : "") << c.what;
      // Counting the openings catches what the bytes cannot: a node that was opened, found wanting
      // and closed again would still hold no bytes.
      EXPECT_EQ(host.Find(c.receiver)->openings, c.number == 0 ? 1 : 0) << c.what;
    }
    // In the accepted cases the FIFO or terminal is still open after the write, so the descriptors
    // can be counted only after Close.
    printer.Close();
    EXPECT_EQ(host.OpenDescriptors(), 0) << c.what;
  }
}

TEST(PrinterOpening, SinksPrintersAndTerminalsArePrinters) {
  // Each path comes with its major and minor device numbers. They are what the channel can go by,
  // since a name like /dev/lp1 could be given to any device.
  const std::pair<const char*, std::pair<int, int>> devices[] = {
      {"/dev/null", {1, 3}},    {"/dev/usb/lp0", {180, 0}}, {"/dev/lp1", {6, 1}},
      {"/dev/tty", {5, 0}},     {"/dev/console", {5, 1}},   {"/dev/tty2", {4, 2}},
      {"/dev/pts/7", {136, 7}},
  };
  for (const auto& [path, numbers] : devices) {
    FakeHost host;
    // The fake host may have the path already, and then its own node is used as it stands.
    if (!host.Exists(path)) host.AddDevice(path, numbers.first, numbers.second);
    PrinterChannel printer(host, path);
    EXPECT_NO_THROW(printer.WriteText("a")) << path;
    EXPECT_EQ(host.Bytes(path), "a") << path;
  }
}

TEST(PrinterOpening, RedirectedToAFileAppends) {
  FakeHost host;
  host.AddFile("/home/out.prn", "before\r\n");
  PrinterChannel printer(host, "/home/out.prn");
  printer.WriteLine("after");
  printer.Close();
  // The old contents stay in front: the redirection appends and does not truncate.
  EXPECT_EQ(host.Bytes("/home/out.prn"), "before\r\nafter\r\n");

  PrinterChannel fresh(host, "new.prn");  // relative to the working directory
  fresh.WriteText("x");
  EXPECT_EQ(host.Bytes("/new.prn"), "x");
}

// `lexiphon 2>> out.prn`: the file is in use, by the program itself, at
// every try; the program's own terminal stays a printer.
TEST(PrinterOpening, TheProgramsOwnOutputFileIsInUse) {
  FakeHost host;
  host.AddFile("/home/out.prn", "errors").programOutput = true;
  PrinterChannel printer(host, "/home/out.prn");
  for (int retry = 0; retry < 2; ++retry) {
    // 24 and not 68: the file exists and could take the printout, but it is in use, the same
    // number as for a file that another program has locked. The second try must give the same
    // answer, so the first may not leave a lock or a descriptor behind.
    EXPECT_EQ(FailureNumber([&] { printer.WriteText("a"); }), 24);
  }
  EXPECT_EQ(host.Bytes("/home/out.prn"), "errors");
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

TEST(PrinterOpening, ATerminalIsSetRawAndRestoredAtTheEnd) {
  FakeHost host;
  FakeNode& tty = host.AddDevice("/dev/pts/3", 136, 3);
  tty.terminal = true;
  PrinterChannel printer(host, "/dev/pts/3");
  printer.WriteLine("a");
  // Raw mode is needed because a terminal in its usual mode may change line ends on output. It
  // belongs to the terminal and outlives the descriptor, so Close has to put the old mode back.
  EXPECT_TRUE(tty.raw);
  printer.Close();
  EXPECT_FALSE(tty.raw);
}

TEST(PrinterOpening, AFifoWhoseReaderComesLaterOpensOnTheRetry) {
  FakeHost host;
  FakeNode& fifo = host.AddNode("/spool", FileKind::Fifo);
  fifo.hasReader = false;
  PrinterChannel printer(host, "/spool");
  EXPECT_EQ(FailureNumber([&] { printer.WriteLine("a"); }), 24);
  fifo.hasReader = true;
  // The refused try left no byte behind and did not move the column, so the FIFO gets the line
  // once.
  printer.WriteLine("a");
  EXPECT_EQ(fifo.bytes, "a\r\n");
}

TEST(PrinterOpening, ClosingANeverOpenedPrinterDoesNothing) {
  FakeHost host;
  PrinterChannel printer(host, "");
  EXPECT_NO_THROW(printer.Close());
  // Close must not open the printer just to close it, and so makes no host call.
  EXPECT_TRUE(host.Calls().empty());
}

// --- Failures of the device --------------------------------------------------

TEST(PrinterFaults, APortTellsItsStateByItsStatus) {
  struct Case {
    const char* what;
    int status;
    ErrorNumber number;
  };
  // Each status lacks or adds one thing. The first is a ready port with the paper-out bit set, the
  // second lacks the selected bit, and the third lacks the no-error bit. The number follows from
  // that bit and not from the errno of the write.
  const Case cases[] = {
      {"out of paper", testing::kPortReady | testing::kPortPaperOut, 27},
      {"off-line", testing::kPortNotBusy | testing::kPortNoError, 24},
      {"error line", testing::kPortNotBusy | testing::kPortSelected, 25},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.Find("/dev/lp0")->portStatus = c.status;
    PrinterChannel printer(host, "");
    EXPECT_EQ(FailureNumber([&] { printer.WriteText("a"); }), c.number) << c.what;
    // A device that was open stays open.
    EXPECT_TRUE(printer.IsOpen()) << c.what;
  }
}

TEST(PrinterFaults, APortThatTakesNoByteForTenSecondsIsNotReady) {
  FakeHost host;
  host.Find("/dev/lp0")->stalled = true;
  PrinterChannel printer(host, "");
  EXPECT_EQ(FailureNumber([&] { printer.WriteText("a"); }), 24);
  // The clock is the fake host's, so the ten seconds pass without a real wait. Up to 100 ms more
  // is allowed for a port, whereas the stalled FIFO further down gives up at exactly 10,000.
  EXPECT_GE(host.clock, 10'000);
  EXPECT_LT(host.clock, 10'100);
  // Its status gone as well: a fault.
  host.FailNext(HostCall::PrinterStatus, EIO);
  // The port is still stalled and still open. With its status unreadable there is nothing to say
  // that it is merely busy, so the number changes from 24 to 25.
  EXPECT_EQ(FailureNumber([&] { printer.WriteText("a"); }), 25);
}

TEST(PrinterFaults, OtherDevicesByTheirErrno) {
  struct Case {
    const char* what;
    SystemError error;
    ErrorNumber number;
  };
  // A device without a port status is judged by errno alone. A full device gets 27, the number
  // that a port gives for being out of paper, and an errno with no meaning of its own gets 57.
  const Case cases[] = {
      {"reader gone", EPIPE, 25},
      {"I/O error", EIO, 25},
      {"full", ENOSPC, 27},
      {"other", EINVAL, 57},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddNode("/spool", FileKind::Fifo);
    PrinterChannel printer(host, "/spool");
    // Opens the FIFO and moves the column to 2 first, so that the injected failure hits a write on
    // an open device and not the opening.
    printer.WriteText("ab");
    host.FailNext(HostCall::Write, c.error);
    EXPECT_EQ(FailureNumber([&] { printer.WriteText("cd"); }), c.number) << c.what;
    // The failure comes at "c", the first byte of the text. A byte counts in the column once it
    // has gone out, so the column is still 2.
    EXPECT_EQ(printer.Column(), 2) << c.what;
  }
}

TEST(PrinterFaults, AStalledDeviceIsNotReadyAfterTenSeconds) {
  FakeHost host;
  FakeNode& fifo = host.AddNode("/spool", FileKind::Fifo);
  PrinterChannel printer(host, "/spool");
  printer.WriteText("ab");
  fifo.stalled = true;
  EXPECT_EQ(FailureNumber([&] { printer.WriteText("cd"); }), 24);
  // Exactly the patience and no more: the "ab" that was taken before cost no time on the fake
  // clock.
  EXPECT_EQ(host.clock, 10'000);
  fifo.stalled = false;
  printer.WriteText("cd");
  // The stall began before the "c", so the failed try sent nothing and the retry completes "abcd"
  // without repeating a byte.
  EXPECT_EQ(fifo.bytes, "abcd");
}

TEST(PrinterFaults, AByteRefusedWithoutAReportIs68) {
  FakeHost host;
  host.AddNode("/spool", FileKind::Fifo);
  PrinterChannel printer(host, "/spool");
  printer.WriteText("a");
  // The number of calls recorded so far is the index of the next one, which is the write of "b".
  // It stores 0 bytes and reports no error, so there is no errno to turn into a number and the
  // failure becomes 68.
  host.StoreShort(host.Calls().size(), 0);
  EXPECT_EQ(FailureNumber([&] { printer.WriteText("b"); }), 68);
}

// A retry sends the whole operation again: the bytes sent before the failing
// byte are printed twice, and the column counts exactly what went out. Over
// word lines (72 characters) the repeated bytes never reach the 80th column.
TEST(PrinterFaults, AFailureAtAnyCallLeavesThePrintoutWithTheFailedAttemptAsSent) {
  std::vector<testing::ListingOperation> operations =
      testing::ExpectedOperations("2345678", testing::ListingEnd::File, 30);
  operations.erase(operations.begin(), operations.begin() + 2);  // the header
  // Prints all operations, retrying a failed one from its first piece until it succeeds. It
  // returns the bytes of the successful attempts alone, so a run with a failure can be compared
  // directly with the clean run. The endless loop ends because a run has at most one call set to
  // fail.
  auto print = [&](FakeHost& host, std::vector<ErrorNumber>& failures) {
    PrinterChannel printer(host, "");
    std::string withoutFailedAttempts;
    for (const testing::ListingOperation& operation : operations) {
      for (;;) {
        // Measured anew for every attempt. Bytes that a failed attempt left on the port lie before
        // this mark at the next attempt and so drop out of the result.
        const std::size_t before = host.Bytes("/dev/lp0").size();
        try {
          for (const testing::ListingPiece& piece : operation) {
            piece.lineEnd ? printer.WriteLine(piece.text) : printer.WriteText(piece.text);
          }
          withoutFailedAttempts += host.Bytes("/dev/lp0").substr(before);
          break;
        } catch (const OutputFailure& failure) {
          failures.push_back(failure.number);
        }
      }
    }
    try {
      // Closing makes host calls too, so the failing call may be one of these. By then the
      // printout is out, and the failure is just recorded.
      printer.Close();
    } catch (const OutputFailure& failure) {
      failures.push_back(failure.number);
    }
    return withoutFailedAttempts;
  };
  FakeHost clean;
  std::vector<ErrorNumber> none;
  const std::string expected = print(clean, none);
  ASSERT_TRUE(none.empty());
  // The clean run says how many calls there are to fail. Each round uses a fresh host on which
  // exactly the call at this index gives EIO, so opening, status, writes and closing all get their
  // turn.
  for (std::size_t index = 0; index < clean.Calls().size(); ++index) {
    FakeHost host;
    host.FailCall(index, EIO);
    std::vector<ErrorNumber> failures;
    EXPECT_EQ(print(host, failures), expected) << "call " << index;
    // A port whose status cannot be read is used as a plain device.
    EXPECT_LE(failures.size(), 1U) << "call " << index;
    EXPECT_EQ(host.OpenDescriptors(), 0);
  }
}

TEST(PrinterFaults, ARetriedHeaderCountsTheBytesOfTheFailedAttempt) {
  FakeHost host;
  PrinterChannel printer(host, "");
  // The first part of the header fails after 19 of its bytes.
  printer.WriteText("Here are the 2187 w");
  host.FailNext(HostCall::Write, ENOSPC);
  // The write fails at the "o", so of this text nothing goes out and the column stays at 19.
  EXPECT_EQ(FailureNumber([&] { printer.WriteText("ords representing telephone "); }), 27);
  printer.WriteText("Here are the 2187 words representing telephone ");
  // The retry starts with the first part again, 47 characters, behind the 19 that the printer
  // already holds. That makes 66, and the 16 characters of the second part would end at 82, past
  // the 80 columns, so a line end goes in front of them. Had the channel set the column back for
  // the retry, the count would be 47 and the line would run over on paper.
  EXPECT_EQ(printer.Column(), 19 + 47);
  // The second part no longer fits behind what the printer holds.
  printer.WriteLine("number 234-5678:");
  EXPECT_EQ(
      host.Bytes("/dev/lp0"),
      "Here are the 2187 wHere are the 2187 words representing telephone \r\nnumber 234-5678:\r\n");
}

// --- Printing to a file --------------------------------------------------------

using testing::ListingBytes;
using testing::ListingOperation;

std::vector<ListingOperation> Printout(int words) {
  // The printer's ending is chosen, with its form feed. The number of words cuts the listing short
  // but not the header, which still speaks of all 2187 words.
  return testing::ExpectedOperations("2345678", testing::ListingEnd::Printer, words);
}

// The printout without its first operation, which a test has sent itself.
std::vector<ListingOperation> AfterTheFirst(std::vector<ListingOperation> operations) {
  operations.erase(operations.begin());
  return operations;
}

void Write(PrinterChannel& printer, const ListingOperation& operation) {
  // Each attempt begins an operation and starts from its first piece, since a retry calls this
  // function again as a whole.
  printer.BeginOperation();
  for (const testing::ListingPiece& piece : operation) {
    piece.lineEnd ? printer.WriteLine(piece.text) : printer.WriteText(piece.text);
  }
}

// A printout as the printer listing sends it, every failed operation
// retried at once (the end of the printout too), up to `patience` failures.
std::vector<ErrorNumber> Print(PrinterChannel& printer, const std::vector<ListingOperation>& ops,
                               int patience = 4) {
  std::vector<ErrorNumber> failures;
  auto attempt = [&](const std::function<void()>& operation) {
    // The limit is on the failures of the whole printout and not of one operation. With a patience
    // of 4, a file that cannot be made fails four times at the first operation and the printout is
    // given up there.
    while (static_cast<int>(failures.size()) < patience) {
      try {
        operation();
        return true;
      } catch (const OutputFailure& failure) {
        failures.push_back(failure.number);
      }
    }
    return false;
  };
  for (const ListingOperation& operation : ops) {
    // Given up: the later operations and EndPrintout are left out, so the printout stays
    // unfinished.
    if (!attempt([&] { Write(printer, operation); })) return failures;
  }
  // The end is an operation of its own and is retried like the others, because for a file this is
  // where syncing can fail.
  attempt([&] { printer.EndPrintout(); });
  return failures;
}

// Root printing to a file through links that another user laid: every link
// of the chain obeys the rules of the list file's walk.
TEST(PrinterFile, LinksOfAnotherUserLeadOnlyToTheirOwnFiles) {
  constexpr std::uint32_t kRoot = 0;
  constexpr std::uint32_t kOther = 4242;
  struct Case {
    const char* what;
    const char* redirection;
    std::function<void(FakeHost&)> setUp;
    ErrorNumber number;
  };
  // In the first case root's own link is fine and the next one in the chain is refused, so
  // checking the first link alone would not do. In the last case the link and its target have the
  // same owner, which is allowed even for root.
  const Case cases[] = {
      {"root's link to another user's link in /tmp", "/tmp/ROOT.PRN",
       [](FakeHost& h) {
         h.AddLink("/tmp/evil", "/root/precious.txt").owner = kOther;
         h.AddLink("/tmp/ROOT.PRN", "evil").owner = kRoot;
       },
       68},
      {"another user's link in their own directory", "/home/other/OUT.PRN",
       [](FakeHost& h) {
         h.AddDirectory("/home/other").owner = kOther;
         h.AddLink("/home/other/OUT.PRN", "/root/precious.txt").owner = kOther;
       },
       68},
      {"another user's link to their own file", "/home/other/OUT.PRN",
       [](FakeHost& h) {
         h.AddDirectory("/home/other").owner = kOther;
         h.AddFile("/home/other/out.txt").owner = kOther;
         h.AddLink("/home/other/OUT.PRN", "out.txt").owner = kOther;
       },
       0},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.SetUser(kRoot);
    FakeNode& tmp = host.AddDirectory("/tmp");
    tmp.owner = kRoot;
    tmp.permissions = 01777;
    host.AddDirectory("/root").owner = kRoot;
    host.AddFile("/root/precious.txt", "precious\n").owner = kRoot;
    c.setUp(host);
    PrinterChannel printer(host, c.redirection);
    // Both steps are run as one attempt, since the refusal comes with the first byte and
    // EndPrintout is then skipped. In the accepted case EndPrintout closes the file, which is why
    // no descriptor is left without a call to Close.
    EXPECT_EQ(FailureNumber([&] {
                printer.WriteText("a");
                printer.EndPrintout();
              }),
              c.number)
        << c.what;
    // Checked for every case, the accepted one included: the file that root could write to must
    // not change by a single byte.
    EXPECT_EQ(host.Bytes("/root/precious.txt"), "precious\n") << c.what;
    if (c.number == 0) {
      // Reads through the link, so this is the content of /home/other/out.txt.
      EXPECT_EQ(host.Bytes(c.redirection), "a") << c.what;
    }
    EXPECT_EQ(host.OpenDescriptors(), 0) << c.what;
  }
}

TEST(PrinterFile, EachPrintoutIsAppendedLockedSyncedAndClosed) {
  FakeHost host;
  host.AddFile("/out.prn", "earlier\r\n");
  PrinterChannel printer(host, "/out.prn");
  // Sending just the first operation stops in the middle of a printout, with the file open and
  // locked, so that the list file can be tried against it.
  Write(printer, Printout(9).front());
  EXPECT_TRUE(printer.IsOpen());
  // While the printout goes in, the file is another program's to wait for.
  ListFile listFile(host);
  // The same file in the list file's notation. The lock stops the list file as well, which reports
  // it by its own number 70, where a second printer would report 24.
  EXPECT_EQ(FailureNumber([&] { listFile.Open("\\out.prn"); }), 70);
  EXPECT_TRUE(Print(printer, AfterTheFirst(Printout(9))).empty());
  EXPECT_FALSE(printer.IsOpen());
  EXPECT_EQ(host.OpenDescriptors(), 0);
  EXPECT_EQ(host.Bytes("/out.prn"), "earlier\r\n" + ListingBytes(Printout(9)));
  // EndPrintout must have synced after the last byte: what is on the disk is compared with
  // everything that was written.
  EXPECT_EQ(host.Find("/out.prn")->synced, host.Bytes("/out.prn"));
  // An existing file's name is on the disk already.
  for (const FakeHost::CallRecord& record : host.Calls()) {
    EXPECT_NE(record.call, HostCall::SyncDirectory);
  }
}

TEST(PrinterFile, AnotherProgramsPrintoutOrListingMakesItNotReadyUntilItEnds) {
  FakeHost host;
  PrinterChannel first(host, "/out.prn");
  PrinterChannel second(host, "/out.prn");
  Write(first, Printout(9).front());
  // The second channel is turned away at its first byte and has written nothing, so its printout
  // can start over later without a trace of this try in the file.
  EXPECT_EQ(FailureNumber([&] { Write(second, Printout(3).front()); }), 24);
  EXPECT_FALSE(second.IsOpen());
  EXPECT_TRUE(Print(first, AfterTheFirst(Printout(9))).empty());
  // The first printout's end released the file, so the channel that was refused above now gets
  // through with the same path.
  EXPECT_TRUE(Print(second, Printout(3)).empty());

  ListFile listing(host);
  listing.Open("\\out.prn");
  listing.WriteLine("listing");
  PrinterChannel third(host, "/out.prn");
  // A listing to a file holds the same lock as a printout, so the two exclude each other in both
  // directions.
  EXPECT_EQ(FailureNumber([&] { Write(third, Printout(1).front()); }), 24);
  listing.Close();
  EXPECT_TRUE(Print(third, Printout(1)).empty());
  // The pieces stand in the order in which each writer got the file, none mixed into another, and
  // the refused attempts left nothing between them.
  EXPECT_EQ(host.Bytes("/out.prn"), ListingBytes(Printout(9)) + ListingBytes(Printout(3)) +
                                        "listing\r\n" + ListingBytes(Printout(1)));

  // Now the lock is held from outside the program's own channels, and the answer is 24 all the
  // same. The channel has printed before, so this also shows that the lock is taken afresh for
  // every printout.
  host.Find("/out.prn")->lockedElsewhere = true;
  EXPECT_EQ(FailureNumber([&] { Write(third, Printout(1).front()); }), 24);
  host.Find("/out.prn")->lockedElsewhere = false;
  EXPECT_TRUE(Print(third, Printout(1)).empty());
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

TEST(PrinterFile, AFileDeletedBetweenPrintoutsIsMadeAnewWithItsNameSynced) {
  FakeHost host;
  host.AddDirectory("/spool");
  PrinterChannel printer(host, "/spool/out.prn");
  EXPECT_TRUE(Print(printer, Printout(9)).empty());
  // Removed while the channel has the file closed. The next printout must walk to the path and
  // make the file again, and not go on with what it knew of the old one.
  host.Remove("/spool/out.prn");
  EXPECT_TRUE(Print(printer, Printout(3)).empty());
  EXPECT_EQ(host.Bytes("/spool/out.prn"), ListingBytes(Printout(3)));
  int directorySyncs = 0;
  for (const FakeHost::CallRecord& record : host.Calls()) {
    directorySyncs += record.call == HostCall::SyncDirectory;
  }
  // One for each time the file was made. Syncing the file does not put a new name in its directory
  // on the disk, so the directory has to be synced as well.
  EXPECT_EQ(directorySyncs, 2);
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

TEST(PrinterFile, FailuresOfTheDiskAreThePrintersAndTheRetryLosesNothing) {
  struct Case {
    const char* what;
    std::function<void(FakeHost&)> fault;
    std::vector<ErrorNumber> failures;
  };
  // The full disk is set for the write at index 67, counted from 0. The header is 63 characters
  // and two line ends, 67 bytes written one by one, so that write is the first byte of the first
  // word. With the failure there the retry repeats nothing, and the file can be compared with the
  // plain listing.
  const Case cases[] = {
      {"a sync that fails drops what was not on the disk",
       [](FakeHost& h) { h.FailNext(HostCall::Sync, EIO); },
       {25}},
      {"the new name that fails to sync",
       [](FakeHost& h) { h.FailNext(HostCall::SyncDirectory, EIO); },
       {25}},
      // At the first byte of the first word, so that nothing of the failed
      // operation went out before.
      {"a full disk", [](FakeHost& h) { h.FailLater(HostCall::WriteAt, 67, ENOSPC); }, {27}},
      {"a file that cannot be made", [](FakeHost& h) { h.SetReadOnly(true); }, {68, 68, 68, 68}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    c.fault(host);
    PrinterChannel printer(host, "/out.prn");
    // The list of numbers also tells how often an operation was retried: one number means that the
    // first retry worked, four that the patience ran out.
    EXPECT_EQ(Print(printer, Printout(9)), c.failures) << c.what;
    if (c.failures.size() == 1) {
      // When the sync fails, the operation retried is EndPrintout alone, and Print does not send
      // the words again. The channel itself must therefore put back the bytes that the failed sync
      // dropped, once and in full.
      EXPECT_EQ(host.Bytes("/out.prn"), ListingBytes(Printout(9))) << c.what;
      EXPECT_EQ(host.Find("/out.prn")->synced, host.Bytes("/out.prn")) << c.what;
    }
    EXPECT_EQ(host.OpenDescriptors(), 0) << c.what;
  }
}

// The file receives exactly what a printer would: the printout, and where
// an operation failed half-way, the bytes it had sent before the failure
// once more in front of its retry. Over word lines (the header left out) the
// repeated bytes never reach the 80th column.
TEST(PrinterFile, AFailureAtAnyCallLeavesThePrintoutWithTheFailedAttemptAsSent) {
  std::vector<ListingOperation> operations = Printout(30);
  operations.erase(operations.begin(), operations.begin() + 2);
  const std::string clean = ListingBytes(operations);
  // The offset in the clean printout at which each operation begins. The first is 0, which the
  // search further down depends on.
  std::vector<std::size_t> operationStarts;
  for (std::size_t i = 0, at = 0; i < operations.size(); ++i) {
    operationStarts.push_back(at);
    at += ListingBytes({operations[i]}).size();
  }
  // The run without a failure gives the order of the host calls, so that a call's index in another
  // run tells what kind of call fails there.
  FakeHost reference;
  PrinterChannel cleanPrinter(reference, "/out.prn");
  ASSERT_TRUE(Print(cleanPrinter, operations).empty());
  for (std::size_t index = 0; index < reference.Calls().size(); ++index) {
    FakeHost host;
    host.FailCall(index, EIO);
    PrinterChannel printer(host, "/out.prn");
    const std::vector<ErrorNumber> failures = Print(printer, operations);
    EXPECT_LE(failures.size(), 1U) << "call " << index;
    std::string expected = clean;
    // A failure at any other call, such as the opening or the sync, comes before or after an
    // operation's bytes, and the retry must then leave the file exactly like the clean one.
    if (reference.Calls()[index].call == HostCall::WriteAt) {
      // Every write before it stored one byte of the printout.
      std::size_t byte = 0;
      for (std::size_t i = 0; i < index; ++i)
        byte += reference.Calls()[i].call == HostCall::WriteAt;
      // The last operation that starts at or before the failing byte. With starts at 0, 12, 24 and
      // 36 and byte 30 failing, upper_bound points to 36 and the step back gives 24; the file then
      // has bytes 0 to 29 followed by everything from 24 on, so six bytes stand there twice. The
      // step back cannot leave the vector, as the first start is 0 and upper_bound is past it.
      const std::size_t start =
          *(std::upper_bound(operationStarts.begin(), operationStarts.end(), byte) - 1);
      expected = clean.substr(0, byte) + clean.substr(start);
    }
    EXPECT_EQ(host.Bytes("/out.prn"), expected)
        << "EIO at call " << index << ", " << testing::CallName(reference.Calls()[index].call);
    EXPECT_EQ(host.OpenDescriptors(), 0) << "call " << index;
  }
}

// --- Which destination ------------------------------------------------------------

TEST(PrinterDestinations, AFileIsClosedAfterEachPrintoutADeviceStaysOpen) {
  FakeHost host;
  host.AddNode("/spool", FileKind::Fifo);
  host.AddFile("/out.prn");
  // A device, a file that exists and a file that has to be made: the last two must behave alike.
  for (const char* path : {"/spool", "/out.prn", "/new.prn"}) {
    PrinterChannel printer(host, path);
    EXPECT_TRUE(Print(printer, Printout(1)).empty()) << path;
    // Closing lets other programs have the file between printouts. The FIFO stays open, and the
    // channel's end at the close of the loop body gives it back.
    EXPECT_EQ(printer.IsOpen(), std::string(path) == "/spool") << path;
    EXPECT_EQ(host.Bytes(path), ListingBytes(Printout(1))) << path;
  }
}

TEST(PrinterDestinations, OnlyTheProgramsOwnTerminalIsWrittenOver) {
  // The terminal is the same in both rounds except for being the program's own, so the notices
  // depend on that alone and not on the device being a terminal.
  for (bool own : {true, false}) {
    FakeHost host;
    FakeNode& tty = host.AddDevice("/dev/pts/3", 136, 3);
    tty.terminal = true;
    tty.programTerminal = own;
    PrinterChannel printer(host, "/dev/pts/3");
    int notices = 0;
    // Set before the first byte, or the notices of the bytes sent earlier would be missing from
    // the count.
    printer.WhenScreenWrittenOver([&] { ++notices; });
    EXPECT_TRUE(Print(printer, Printout(1)).empty());
    // One after every byte: the screen may be drawn between any two.
    EXPECT_EQ(notices, own ? static_cast<int>(ListingBytes(Printout(1)).size()) : 0) << own;
  }
}

// --- A real pseudo-terminal as the printer ---------------------------------------

TEST(PrinterOnATerminal, PassesCrAndLfUnchangedAndFaultsWhenTheOtherSideCloses) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // The other side can be opened only after grantpt and unlockpt, so both come before the
  // channel's first byte.
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // ptsname returns a static buffer that a later call may overwrite, so the name is copied.
  const std::string slave = ptsname(master);
  std::unique_ptr<Host> host = MakeSystemHost();
  PrinterChannel printer(*host, slave);
  printer.WriteLine("ab\ncd");
  char bytes[16] = {};
  ssize_t got = 0;
  // A read may return fewer bytes than were written, so it is repeated until all 7 have come:
  // "ab", LF, "cd", CR and LF. Had the terminal put a CR before the first LF, the bytes would
  // differ already at the third.
  while (got < 7) {
    ssize_t more = read(master, bytes + got, sizeof bytes - static_cast<std::size_t>(got));
    ASSERT_GT(more, 0);
    got += more;
  }
  // Raw: no CR added before the LF, nothing turned into anything else.
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(got)), "ab\ncd\r\n");
  // With the master closed the terminal is hung up, and the next byte fails with an I/O error,
  // which is reported as 25.
  close(master);
  EXPECT_EQ(FailureNumber([&] { printer.WriteText("x"); }), 25);
  // Restoring a terminal that is gone cannot work any more, and Close has to end quietly all the
  // same.
  EXPECT_NO_THROW(printer.Close());
}

}  // namespace
}  // namespace lexiphon
