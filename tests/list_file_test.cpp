// The list file: the append position, the block buffer, the opening's
// refusals, and what a retry after any single failure leaves in the file.
#include "console/channels/list_file/list_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "console/failure.h"
#include "console/program_end.h"
#include "support/failure_number.h"
#include "support/fake_host.h"
#include "support/listings.h"
#include "support/retries.h"
#include "support/test_program.h"

namespace lexiphon {
namespace {

using testing::FakeHost;
using testing::FakeNode;
using testing::HostCall;
using testing::ListingBytes;
using testing::ListingOperation;

// Replays one operation's pieces in order: WriteLine for a piece that ends its line, WriteText for
// the rest. A failure is thrown out from the middle, so pieces before it may already be in the
// file's buffer. The caller therefore calls BeginOperation first and repeats the whole operation
// on a retry.
void Write(ListFile& file, const ListingOperation& operation) {
  for (const testing::ListingPiece& piece : operation) {
    if (piece.lineEnd) {
      file.WriteLine(piece.text);
    } else {
      file.WriteText(piece.text);
    }
  }
}

// Runs a whole listing as the file listing does: opening, every output
// operation beginning with BeginOperation, closing; a failed operation is
// retried at once, until `patience` failures have been seen.
struct RetryingListing {
  // The helper is given one less than `patience`, because the first failure is no retry. With a
  // patience of 3, the full-disk test sees three failures, 61, 52 and 52, before Run gives up.
  RetryingListing(FakeHost& fakeHost, int patience = 4)
      : host(fakeHost), file(fakeHost), retries(patience - 1) {}

  // Returns true when the opening, the operations and the closing have all gone through, and false
  // at the first step whose retries run out. After false the later steps are not tried, so the
  // file is not closed here; tests look at `file` and `retries.failures` to see how it stopped.
  bool Run(const std::string& name, const std::vector<ListingOperation>& operations) {
    if (!retries.Attempt([&] { file.Open(name); })) return false;
    for (const ListingOperation& operation : operations) {
      bool done = retries.Attempt([&] {
        // Inside the retried step on purpose: a retry must go back to where the operation began.
        // Called once outside, it would leave the pieces of the failed attempt in place and the
        // retry would write them a second time.
        file.BeginOperation();
        Write(file, operation);
      });
      if (!done) return false;
    }
    return retries.Attempt([&] { file.Close(); });
  }

  // Held by reference, and `file` works on the same host, so the fake host must be declared before
  // the listing and outlive it.
  FakeHost& host;
  ListFile file;
  // Its `between` runs before each retry, as the user fixing the cause would.
  testing::Retries retries;
};

// Built at the first call and handed out by reference afterwards, so that tests can loop over it
// and index it without making the whole listing anew. It is const because the tests share the one
// vector.
const std::vector<ListingOperation>& FullListing() {
  static const std::vector<ListingOperation> operations =
      testing::ExpectedOperations("2345678", testing::ListingEnd::File);
  return operations;
}

// --- Bytes and blocks ------------------------------------------------------

TEST(ListFileBlocks, ANewFullListingReachesTheHostAs52BlocksAndOneOf421) {
  FakeHost host;
  RetryingListing listing(host);
  ASSERT_TRUE(listing.Run("555-5555.LST", FullListing()));
  const std::string expected = ListingBytes(FullListing());
  // 27045 bytes are 52 blocks of 512, which is 26624, and a last one of 421. The fixed size guards
  // the block counts below: if the listing's text changed, this line would fail first.
  ASSERT_EQ(expected.size(), 27045U);
  EXPECT_EQ(host.Bytes("/555-5555.LST"), expected);
  std::vector<std::size_t> blocks(52, 512);
  blocks.push_back(421);
  EXPECT_EQ(host.WriteAtSizes(), blocks);
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

TEST(ListFileBlocks, ABlockGoesOutOnlyWhenOneMoreByteComes) {
  FakeHost host;
  ListFile file(host);
  file.Open("x");
  // Exactly one block: the buffer is full but nothing has gone to the host yet. The 513th byte
  // pushes the block out and then waits in the buffer itself until the closing.
  file.WriteText(std::string(512, 'a'));
  EXPECT_TRUE(host.WriteAtSizes().empty());
  file.WriteText("b");
  EXPECT_EQ(host.WriteAtSizes(), std::vector<std::size_t>{512});
  EXPECT_EQ(host.Bytes("/X"), std::string(512, 'a'));
  file.Close();
  EXPECT_EQ(host.Bytes("/X"), std::string(512, 'a') + "b");
}

TEST(ListFileBlocks, LineEndsAreCrLfAndNoEndMarkIsAdded) {
  FakeHost host;
  // The second round appends to the file of the first. Were an end mark written at the closing,
  // the second opening would write over the first one, but the last would still stand at the end
  // of the bytes compared below.
  for (int listing = 0; listing < 2; ++listing) {
    ListFile file(host);
    file.Open("x");
    file.WriteLine("ab");
    file.WriteLine("");
    file.Close();
  }
  EXPECT_EQ(host.Bytes("/X"), "ab\r\n\r\nab\r\n\r\n");
}

TEST(ListFileBlocks, ClosingTwiceAndWritingWhenClosed) {
  FakeHost host;
  ListFile file(host);
  // Closing a file that was not opened makes no host call and raises nothing. After a listing was
  // lost to a full disk it is different: there the closing fails with 52.
  file.Close();
  EXPECT_TRUE(host.Calls().empty());
  // Any text, even one that would fit the block or an empty one, before the
  // first opening and after a closing.
  const std::string block(ListFile::kBlockSize, 'b');
  // The first pass tries the texts before any opening, the second after a closing. An empty text
  // and a whole block are among them, so the check for an open file must come before any look at
  // the length or the room in the buffer.
  for (int closings = 0; closings < 2; ++closings) {
    for (std::string_view text :
         {std::string_view("a"), std::string_view(), std::string_view(block)}) {
      EXPECT_EQ(testing::FailureNumber([&] { file.WriteText(text); }), 52) << text.size();
      EXPECT_EQ(testing::FailureNumber([&] { file.WriteLine(text); }), 52) << text.size();
    }
    file.Open("x");
    file.WriteText("a");
    file.Close();
  }
  // Only the two openings' letters.
  EXPECT_EQ(host.Bytes("/X"), "aa");
}

// The signal handler asks whether a list file is open: while one is, only
// the first request to end the program counts.
TEST(ListFileBlocks, TheProgramKnowsWhileTheFileIsOpen) {
  FakeHost host;
  // Room for one block of 512 and 88 bytes more. The 1100 characters written to y below need two
  // full blocks during the write itself, so the disk fills there and not at the closing.
  host.SetCapacity(600);
  {
    ListFile file(host);
    EXPECT_FALSE(ListFileIsOpen());
    file.Open("x");
    EXPECT_TRUE(ListFileIsOpen());
    file.Close();
    EXPECT_FALSE(ListFileIsOpen());
    file.Open("y");
    // The second block does not fit: the full disk closes the file.
    EXPECT_EQ(testing::FailureNumber([&] { file.WriteText(std::string(1100, 'y')); }), 61);
    EXPECT_FALSE(ListFileIsOpen());
    // Left open so that the flag has to fall when the ListFile is destroyed at the end of this
    // scope. Opening works although the disk is full, since no byte of text is stored yet.
    file.Open("z");
    EXPECT_TRUE(ListFileIsOpen());
  }
  // Closed by the end of the program.
  EXPECT_FALSE(ListFileIsOpen());
}

// --- The append position ---------------------------------------------------

struct AppendCase {
  // Names the case in the test output, through PrintTo.
  const char* what;
  std::string before;
  std::string after;  // the file after a listing of "NEW" CR LF
};

// GoogleTest finds this overload by the argument's type and shows the case's words in its
// messages, instead of a dump of the object's bytes.
void PrintTo(const AppendCase& c, std::ostream* out) { *out << c.what; }

class ListFileAppend : public ::testing::TestWithParam<AppendCase> {};

// The typed name is in small letters and the file on the host in capitals: the opening must find
// the existing file and go on in it, not start another beside it.
TEST_P(ListFileAppend, StartsAfterTheLastByteOrOverAnEndMark) {
  FakeHost host;
  host.AddFile("/OLD.LST", GetParam().before);
  ListFile file(host);
  file.Open("old.lst");
  file.WriteLine("NEW");
  file.Close();
  EXPECT_EQ(host.Bytes("/OLD.LST"), GetParam().after);
}

// A length that is a multiple neither of 512 nor of 128, so the append position falls inside a
// block.
const std::string kThousand(1000, 'a');

// A mark counts when it lies in the last 128 bytes. "x", the mark and 127 letters make 129 bytes
// with the mark at offset 1, 128 from the end: the listing starts at offset 1. With one letter
// more it is 129 from the end and is left as text. The earliest mark in that range wins, and what
// followed it is cut. Literals are split after \x1a because a hex escape would swallow a following
// b, c or digit.
INSTANTIATE_TEST_SUITE_P(
    Positions, ListFileAppend,
    ::testing::Values(
        AppendCase{"empty", "", "NEW\r\n"},
        AppendCase{"1000 bytes, no mark", kThousand, kThousand + "NEW\r\n"},
        AppendCase{"mark at the end", "text\r\n\x1a", "text\r\nNEW\r\n"},
        AppendCase{"first of two marks",
                   std::string(900, 'a') + "\x1a"
                                           "bb\x1a"
                                           "cc",
                   std::string(900, 'a') + "NEW\r\n"},
        AppendCase{"mark 128 bytes from the end", "x\x1a" + std::string(127, 'b'), "xNEW\r\n"},
        AppendCase{"mark 129 bytes from the end", "x\x1a" + std::string(128, 'b'),
                   "x\x1a" + std::string(128, 'b') + "NEW\r\n"},
        AppendCase{"mark in a short file",
                   "0123456789\x1a"
                   "0123",
                   "0123456789NEW\r\n"},
        AppendCase{"text behind the mark is cut", "ab\x1a" + std::string(20, 'z'), "abNEW\r\n"}));

// --- Opening ---------------------------------------------------------------

ErrorNumber OpeningFails(FakeHost& host, const std::string& name) {
  // Counted before the opening and not taken as 0, since the host may already hold another open
  // list file, as in the lock test. A refused opening must give back whatever it had opened on the
  // way.
  const int descriptors = host.OpenDescriptors();
  ListFile file(host);
  try {
    file.Open(name);
  } catch (const OutputFailure& failure) {
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(host.OpenDescriptors(), descriptors);
    return failure.number;
  }
  // 0 stands for an opening that went through; the local ListFile is then closed by its
  // destructor.
  return 0;
}

TEST(ListFileOpening, ASecondOpeningFailsWith55AfterResolving) {
  FakeHost host;
  ListFile file(host);
  file.Open("a.lst");
  // The name is resolved before the check for an open file: an empty name gives 52 and a bad
  // character 64, while names that resolve, a device's among them, give 55.
  for (auto [name, number] : {std::pair{"b.lst", 55}, {"lpt1:", 55}, {"", 52}, {"a|b", 64}}) {
    try {
      file.Open(name);
      FAIL() << name;
    } catch (const OutputFailure& failure) {
      EXPECT_EQ(failure.number, number) << name;
    }
  }
  // The refused openings must not have touched the open file: its text still arrives and its full
  // name is still the first one.
  file.WriteText("kept");
  file.Close();
  EXPECT_EQ(host.Bytes("/A.LST"), "kept");
  EXPECT_EQ(file.FullName(), "C:\\A.LST");
}

TEST(ListFileOpening, AFileThatVanishesAfterCreationIsNotFound) {
  FakeHost host;
  // The 1 lets one OpenAt call through, the one that creates the file, and fails the call after
  // it.
  host.FailLater(HostCall::OpenAt, 1, ENOENT);  // the opening after the creation
  EXPECT_EQ(OpeningFails(host, "new.lst"), 53);
  EXPECT_EQ(host.Bytes("/NEW.LST"), "");
  // The opening does not take back the file it created: an empty one stays behind when a later
  // step fails.
  EXPECT_TRUE(host.Exists("/NEW.LST"));
}

// Refusals while the file is being created. A directory without free entries is 67, but a lack of
// room while entries are free is 61, so the two must stay apart. In none of the cases may a file
// be left behind.
TEST(ListFileOpening, CreationRefusals) {
  struct Case {
    const char* what;
    std::function<void(FakeHost&)> setUp;
    ErrorNumber number;
  };
  const Case cases[] = {
      {"no free directory entry", [](FakeHost& h) { h.SetFreeEntries(0); }, 67},
      {"no room with entries free", [](FakeHost& h) { h.FailLater(HostCall::OpenAt, 0, ENOSPC); },
       61},
      {"directory not writable", [](FakeHost& h) { h.Find("/")->writable = false; }, 75},
      {"read-only file system", [](FakeHost& h) { h.SetReadOnly(true); }, 70},
      {"quota", [](FakeHost& h) { h.FailLater(HostCall::OpenAt, 0, EDQUOT); }, 61},
      {"disk not ready", [](FakeHost& h) { h.FailLater(HostCall::OpenAt, 0, ENOMEDIUM); }, 71},
  };
  for (const Case& c : cases) {
    FakeHost host;
    // Runs before the opening, so that the faults wait for the opening's own calls.
    c.setUp(host);
    EXPECT_EQ(OpeningFails(host, "new.lst"), c.number) << c.what;
    EXPECT_FALSE(host.Exists("/NEW.LST")) << c.what;
  }
}

// When reading and writing together are denied, the opening asks a second time for writing alone,
// and that answer picks the number. A grant still gives 75, because the list file cannot do
// without reading; a second denial gives 75 too; a read-only, busy or missing disk gives its own
// number.
TEST(ListFileOpening, AccessDeniedAsksAgainForWritingOnly) {
  struct Case {
    const char* what;
    SystemError first, second;  // 0: the second request is granted
    ErrorNumber number;
  };
  const Case cases[] = {
      {"writing only granted", EACCES, 0, 75},        {"denied twice", EACCES, EACCES, 75},
      {"then read-only disk", EPERM, EROFS, 70},      {"then busy", EACCES, EBUSY, 70},
      {"then disk not ready", EACCES, ENOMEDIUM, 71},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.AddFile("/OLD.LST", "old");
    host.FailLater(HostCall::OpenAt, 0, c.first);
    // Both faults skip no call, so they are met one after the other: `first` by the first request,
    // `second` by the request for writing only.
    if (c.second != 0) host.FailLater(HostCall::OpenAt, 0, c.second);
    EXPECT_EQ(OpeningFails(host, "old.lst"), c.number) << c.what;
    // Holds also where writing was granted: the descriptor got that way must not be used to change
    // the file.
    EXPECT_EQ(host.Bytes("/OLD.LST"), "old") << c.what;
  }
  // The file system's own refusal of reading takes the same road.
  FakeHost host;
  // Here no fault is planted: the node itself refuses to be read.
  host.AddFile("/OLD.LST", "old").readable = false;
  EXPECT_EQ(OpeningFails(host, "old.lst"), 75);
}

TEST(ListFileOpening, ALockHeldByAnotherProgramIs70) {
  FakeHost host;
  host.AddFile("/HELD.LST", "x").lockedElsewhere = true;
  EXPECT_EQ(OpeningFails(host, "held.lst"), 70);

  // Two programs never interleave their listings in one file.
  ListFile first(host);
  first.Open("shared.lst");
  // The same file in other letters. The lock belongs to the file found and not to the name typed,
  // so the second opening meets it and fails while `first` goes on unharmed.
  EXPECT_EQ(OpeningFails(host, "SHARED.LST"), 70);
  first.WriteText("one");
  first.Close();
  // Once the first listing is closed the lock is gone, and the second goes in behind it: "one" and
  // then "two".
  ListFile second(host);
  second.Open("shared.lst");
  second.WriteText("two");
  second.Close();
  EXPECT_EQ(host.Bytes("/SHARED.LST"), "onetwo");
}

TEST(ListFileOpening, ErrnoOfTheOpeningMapsToItsNumber) {
  const std::pair<SystemError, ErrorNumber> cases[] = {
      {EIO, 57},         {EROFS, 70},   {ETXTBSY, 70},      {EBUSY, 70},  {ENOMEDIUM, 71},
      {EUCLEAN, 72},     {EBADMSG, 72}, {ENXIO, 68},        {ENODEV, 68}, {EISDIR, 75},
      {EINVAL, 75},      {ELOOP, 76},   {ENAMETOOLONG, 64}, {EMFILE, 67}, {ENFILE, 67},
      {EWOULDBLOCK, 70}, {EDQUOT, 61},
  };
  for (auto [error, number] : cases) {
    FakeHost host;
    // The file exists beforehand, so the failing OpenAt is the opening of a present file and not a
    // creation, which has its own cases above.
    host.AddFile("/OLD.LST");
    host.FailNext(HostCall::OpenAt, error);
    EXPECT_EQ(OpeningFails(host, "old.lst"), number) << "errno " << error;
  }
  FakeHost host;
  // The calls around the opening have numbers of their own: a directory that is gone is 76, not
  // the 53 of a missing file, and a lock that cannot be had at all is 75, not the 70 of one held
  // elsewhere. One host serves the three, as each fault is used up by the opening after it.
  host.FailNext(HostCall::OpenDirectory, ENOENT);
  EXPECT_EQ(OpeningFails(host, "x"), 76);
  host.FailNext(HostCall::ListDirectory, EIO);
  EXPECT_EQ(OpeningFails(host, "x"), 57);
  host.FailNext(HostCall::Lock, ENOLCK);
  EXPECT_EQ(OpeningFails(host, "x"), 75);
}

// Without a listing of the directory there is no looking for the name in other letters, but that
// must not stop the opening: the file is made under the name in capitals, x becoming X.
TEST(ListFileOpening, AnUnreadableDirectoryStillTakesTheNameAsTyped) {
  FakeHost host;
  host.AddDirectory("/box").readable = false;
  ListFile file(host);
  file.Open("\\box\\x");
  file.WriteText("in");
  file.Close();
  EXPECT_EQ(host.Bytes("/box/X"), "in");
}

// --- What a list file may be --------------------------------------------------

struct DestinationCase {
  const char* what;
  std::function<void(FakeHost&)> setUp;
  std::string name;
  std::string path;   // the node that must stay untouched, or that takes the bytes
  ErrorNumber error;  // 0: the listing goes in
};

void PrintTo(const DestinationCase& c, std::ostream* out) { *out << c.what; }

class ListFileDestinations : public ::testing::TestWithParam<DestinationCase> {};

// One body for both outcomes: an opening that goes through must store the line behind what was
// there, and a refusal must leave the node's bytes as they were. An opening where a refusal was
// due fails at the check of `c.error`.
TEST_P(ListFileDestinations, TakesTheListingOrRefusesItBeforeAByte) {
  const DestinationCase& c = GetParam();
  FakeHost host;
  c.setUp(host);
  const std::string before = host.Bytes(c.path);
  // A path that does not exist yet has no node to ask, hence the 0.
  const int openingsBefore = host.Exists(c.path) ? host.Find(c.path)->openings : 0;
  ListFile file(host);
  try {
    file.Open(c.name);
    EXPECT_EQ(c.error, 0) << "opened";
    file.WriteLine("listing");
    file.Close();
    EXPECT_EQ(host.Bytes(c.path), before + "listing\r\n");
  } catch (const OutputFailure& failure) {
    EXPECT_EQ(failure.number, c.error);
    EXPECT_EQ(host.Bytes(c.path), before);
    // A device is refused by what it is, without being opened: opening
    // some devices already does something.
    if (host.Exists(c.path) && host.Find(c.path)->kind == FileKind::CharacterDevice) {
      EXPECT_EQ(host.Find(c.path)->openings, openingsBefore);
    }
  }
  // `file` is still alive here, so its destructor cannot have helped: the closing or the refusal
  // itself must have released the descriptors.
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

// Puts a file with the text "host" under a top directory that lies on the given file system. The
// top directory is the path up to its second slash: /proc/sys/kernel/hostname gives /proc.
FakeNode& KernelFile(FakeHost& h, const std::string& path, std::int64_t fileSystem) {
  h.AddDirectory(path.substr(0, path.find('/', 1))).fileSystem = fileSystem;
  FakeNode& node = h.AddFile(path, "host\n");
  return node;
}

// Devices are told apart by their numbers and not by their kind alone: the USB printer and the
// other USB device share 180 and differ in 0 against 96, and only the first is taken. Kernel files
// look like plain files, so the file system decides there, for a new name as well as an old one.
// The program's own redirected output is 70, as a file in use, and the other refusals are 75.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ListFileDestinations,
    ::testing::Values(
        DestinationCase{"the null device", [](FakeHost&) {}, "\\dev\\null", "/dev/null", 0},
        DestinationCase{"a parallel printer", [](FakeHost&) {}, "\\dev\\lp0", "/dev/lp0", 0},
        DestinationCase{"a USB printer", [](FakeHost& h) { h.AddDevice("/dev/usb/lp0", 180, 0); },
                        "\\dev\\usb\\lp0", "/dev/usb/lp0", 0},
        DestinationCase{"a FIFO", [](FakeHost& h) { h.AddNode("/spool", FileKind::Fifo); },
                        "\\spool", "/spool", 0},
        DestinationCase{"zero", [](FakeHost& h) { h.AddDevice("/dev/zero", 1, 5); }, "\\dev\\zero",
                        "/dev/zero", 75},
        DestinationCase{"memory", [](FakeHost& h) { h.AddDevice("/dev/mem", 1, 1); }, "\\dev\\mem",
                        "/dev/mem", 75},
        DestinationCase{"I/O ports", [](FakeHost& h) { h.AddDevice("/dev/port", 1, 4); },
                        "\\dev\\port", "/dev/port", 75},
        DestinationCase{"the kernel log", [](FakeHost& h) { h.AddDevice("/dev/kmsg", 1, 11); },
                        "\\dev\\kmsg", "/dev/kmsg", 75},
        DestinationCase{"a watchdog", [](FakeHost& h) { h.AddDevice("/dev/watchdog", 10, 130); },
                        "\\dev\\watchdog", "/dev/watchdog", 75},
        DestinationCase{"a serial port", [](FakeHost& h) { h.AddDevice("/dev/ttyS0", 4, 64); },
                        "\\dev\\ttys0", "/dev/ttyS0", 75},
        DestinationCase{"the terminal",
                        [](FakeHost& h) { h.AddDevice("/dev/tty", 5, 0).terminal = true; },
                        "\\dev\\tty", "/dev/tty", 75},
        DestinationCase{"a new pseudo-terminal",
                        [](FakeHost& h) { h.AddDevice("/dev/ptmx", 5, 2); }, "\\dev\\ptmx",
                        "/dev/ptmx", 75},
        DestinationCase{"a USB device that is no printer",
                        [](FakeHost& h) { h.AddDevice("/dev/usb/hiddev0", 180, 96); },
                        "\\dev\\usb\\hiddev0", "/dev/usb/hiddev0", 75},
        DestinationCase{"a disk", [](FakeHost& h) { h.AddNode("/dev/sda", FileKind::BlockDevice); },
                        "\\dev\\sda", "/dev/sda", 75},
        DestinationCase{"a directory", [](FakeHost& h) { h.AddDirectory("/box"); }, "\\box", "/box",
                        75},
        DestinationCase{"the host name",
                        [](FakeHost& h) {
                          KernelFile(h, "/proc/sys/kernel/hostname", testing::kProcFileSystem);
                        },
                        "C:\\PROC\\SYS\\KERNEL\\HOSTNAME", "/proc/sys/kernel/hostname", 75},
        DestinationCase{"a kernel setting through a link",
                        [](FakeHost& h) {
                          KernelFile(h, "/sys/kernel/knob", testing::kSysFileSystem);
                          // The link stands in an ordinary directory; the refusal must come from
                          // the file system at its far end.
                          h.AddLink("/home/knob.lst", "/sys/kernel/knob");
                        },
                        "\\home\\knob.lst", "/sys/kernel/knob", 75},
        DestinationCase{
            "the program's own output",
            [](FakeHost& h) { h.AddFile("/home/OUT.LST", "screen").programOutput = true; },
            "\\home\\out.lst", "/home/OUT.LST", 70},
        DestinationCase{
            "a new file among the kernel's",
            [](FakeHost& h) { h.AddDirectory("/sys").fileSystem = testing::kSysFileSystem; },
            "\\sys\\new.lst", "/sys/NEW.LST", 75}));

// The first loop tries twice because an attempt that left its own descriptor behind could pass for
// a reader at the next one. Both must end in 71 with nothing left open.
TEST(ListFileDevices, AFifoOpensOnlyWithAReaderAndItsOwnOpeningIsNone) {
  FakeHost host;
  FakeNode& fifo = host.AddNode("/spool", FileKind::Fifo);
  fifo.hasReader = false;
  // Not ready, before any byte, however often it is tried.
  for (int attempt = 0; attempt < 2; ++attempt) EXPECT_EQ(OpeningFails(host, "\\spool"), 71);
  fifo.hasReader = true;
  ListFile file(host);
  file.Open("\\spool");
  file.WriteText("abc");
  file.Close();
  EXPECT_EQ(host.Bytes("/spool"), "abc");
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

// A reader that stops taking bytes: after ten seconds the drive is not
// ready; once it reads again the retry sends exactly what it had not taken.
TEST(ListFileDevices, AStalledFifoIsNotReadyAndTheRetryMissesAndRepeatsNothing) {
  FakeHost host;
  FakeNode& fifo = host.AddNode("/spool", FileKind::Fifo);
  // Byte 1000 lies inside the second block, which runs from 512 to 1023, so the stall does not
  // fall on a block's edge and a retry that simply went back to the block's start could repeat
  // bytes.
  fifo.stallAfter = 1000;
  RetryingListing listing(host);
  // Runs between the failure and the retry. The fake clock must have moved by the ten seconds of
  // waiting, and clearing the stall lets the reader take bytes again.
  listing.retries.between = [&] {
    EXPECT_GE(host.clock, 10'000);
    fifo.stallAfter.reset();
  };
  ASSERT_TRUE(listing.Run("\\spool", FullListing()));
  EXPECT_EQ(listing.retries.failures, std::vector<ErrorNumber>{71});
  EXPECT_EQ(host.Bytes("/spool"), ListingBytes(FullListing()));
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

TEST(ListFileDevices, AFullDeviceLosesTheListing) {
  FakeHost host;
  ListFile file(host);
  file.Open("\\dev\\null");
  // The fault sits on Write and not on WriteAt: a device has no positions to write at.
  host.FailNext(HostCall::Write, ENOSPC);
  // A single character brings the failure at once, so text for the device does not wait for a full
  // block as it does for a disk file. The full device then closes the list file, as a full disk
  // does.
  EXPECT_EQ(testing::FailureNumber([&] { file.WriteText("a"); }), 61);
  EXPECT_FALSE(file.IsOpen());
}

// --- Shared directories ------------------------------------------------------

using testing::kUser;
// The cases need three different users: root, the ordinary kUser and this stranger. If two of the
// numbers were equal, a forbidden link would count as the user's own.
constexpr std::uint32_t kRoot = 0;
constexpr std::uint32_t kOther = 2000;

// `user` is the one who runs the program, and `setUp` adds the case's links and files to the
// directories that the test has laid out.
struct SharedCase {
  const char* what;
  std::uint32_t user;
  std::function<void(FakeHost&)> setUp;
  std::string name;
  ErrorNumber error;          // 0: the listing goes in ...
  std::string receiver = "";  // ... to this file
};

// Shows the case's words in GoogleTest's messages.
void PrintTo(const SharedCase& c, std::ostream* out) { *out << c.what; }

class ListFileSharedDirectory : public ::testing::TestWithParam<SharedCase> {};

// /tmp as it usually is: sticky, writable by all, owned by root, holding
// /tmp/dir. The file the trap aims at is /root/precious.txt.
TEST_P(ListFileSharedDirectory, FollowsOnlyLinksOfTheUserOrTheOwnerAndOpensNoOneElsesFile) {
  const SharedCase& c = GetParam();
  FakeHost host;
  host.SetUser(c.user);
  FakeNode& tmp = host.AddDirectory("/tmp");
  tmp.owner = kRoot;
  // Octal: the leading 1 is the sticky bit, 777 the right of everyone to write.
  tmp.permissions = 01777;
  host.AddDirectory("/tmp/dir").permissions = 01777;
  host.Find("/tmp/dir")->owner = kRoot;
  host.AddDirectory("/root").owner = kRoot;
  host.AddFile("/root/precious.txt", "precious\n").owner = kRoot;
  // Comes after the common layout because some cases change it, for instance by giving
  // precious.txt to another owner.
  c.setUp(host);
  ListFile file(host);
  try {
    file.Open(c.name);
    EXPECT_EQ(c.error, 0) << "opened";
    file.WriteText("listing");
    file.Close();
    // precious.txt is the one receiver that has text beforehand; the listing goes in behind it,
    // while the other receivers start empty.
    const std::string before = c.receiver == "/root/precious.txt" ? "precious\n" : "";
    EXPECT_EQ(host.Bytes(c.receiver), before + "listing");
  } catch (const OutputFailure& failure) {
    EXPECT_EQ(failure.number, c.error);
    EXPECT_EQ(host.Bytes("/root/precious.txt"), "precious\n");
    // Catches a new file made through a forbidden link, which leaves precious.txt itself
    // untouched: the case of \tmp\dir\sub\new.lst.
    EXPECT_EQ(host.Entries("/root"), std::vector<std::string>{"precious.txt"});
  }
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

// Returns the node it was given, so a case can create a node and set its owner in one expression.
FakeNode& OwnedBy(FakeNode& node, std::uint32_t owner) {
  node.owner = owner;
  return node;
}

// Who made a link decides, at each step of the path. Links of the user or of root as the
// directory's owner are followed; a stranger's link is 70, even when the target is the user's own
// file, and is followed in the case where it leads to a file of that same stranger. Files and
// FIFOs already in the shared directory must belong to the user or to the directory's owner.
INSTANTIATE_TEST_SUITE_P(
    Traps, ListFileSharedDirectory,
    ::testing::Values(
        SharedCase{"another user's link, root listing", kRoot,
                   [](FakeHost& h) {
                     OwnedBy(h.AddLink("/tmp/dir/000-0000.LST", "/root/precious.txt"), kOther);
                   },
                   "\\tmp\\dir\\000-0000.lst", 70},
        SharedCase{"another user's link, as that file's owner", kUser,
                   [](FakeHost& h) {
                     // The user could write to the target directly, yet the link is refused: the
                     // right to the target does not make up for a stranger's link.
                     h.Find("/root/precious.txt")->owner = kUser;
                     OwnedBy(h.AddLink("/tmp/dir/x.lst", "/root/precious.txt"), kOther);
                   },
                   "\\tmp\\dir\\x.lst", 70},
        SharedCase{"another user's link on the way", kRoot,
                   [](FakeHost& h) { OwnedBy(h.AddLink("/tmp/dir/sub", "/root"), kOther); },
                   "\\tmp\\dir\\sub\\precious.txt", 70},
        SharedCase{"another user's link on the way, to a new file", kRoot,
                   [](FakeHost& h) { OwnedBy(h.AddLink("/tmp/dir/sub", "/root"), kOther); },
                   "\\tmp\\dir\\sub\\new.lst", 70},
        SharedCase{
            "the user's own link", kRoot,
            [](FakeHost& h) { OwnedBy(h.AddLink("/tmp/dir/x.lst", "/root/precious.txt"), kRoot); },
            "\\tmp\\dir\\x.lst", 0, "/root/precious.txt"},
        SharedCase{"the directory owner's link", kUser,
                   [](FakeHost& h) {
                     // The target is the user's own, so the outcome rests on the link alone, which
                     // here belongs to root, the owner of /tmp/dir.
                     h.Find("/root/precious.txt")->owner = kUser;
                     OwnedBy(h.AddLink("/tmp/dir/x.lst", "/root/precious.txt"), kRoot);
                   },
                   "\\tmp\\dir\\x.lst", 0, "/root/precious.txt"},
        SharedCase{"root's link to another user's link beside it", kRoot,
                   [](FakeHost& h) {
                     OwnedBy(h.AddLink("/tmp/dir/evil", "/root/precious.txt"), kOther);
                     // The name typed leads to root's link, which is allowed, and that one points
                     // to the stranger's. Looking at the first link only would let the listing
                     // through to precious.txt.
                     OwnedBy(h.AddLink("/tmp/dir/ROOTLINK.LST", "evil"), kRoot);
                   },
                   "\\tmp\\dir\\rootlink.lst", 70},
        SharedCase{"another user's link to root's link", kRoot,
                   [](FakeHost& h) {
                     OwnedBy(h.AddLink("/etc/alias", "/root/precious.txt"), kRoot);
                     OwnedBy(h.AddDirectory("/home/other"), kOther);
                     // The reverse order: the stranger's link comes first and root's second.
                     // Ending at a link of root's must not clear the step before it.
                     OwnedBy(h.AddLink("/home/other/X.LST", "/etc/alias"), kOther);
                   },
                   "\\home\\other\\x.lst", 70},
        SharedCase{"another user's link to a directory of root's", kRoot,
                   [](FakeHost& h) {
                     OwnedBy(h.AddDirectory("/home/other"), kOther);
                     // Relative to /home/other, so ../../root is /root. The link stands for a
                     // directory in the middle of the path, not for the file.
                     OwnedBy(h.AddLink("/home/other/sub", "../../root"), kOther);
                   },
                   "\\home\\other\\sub\\precious.txt", 70},
        SharedCase{"another user's link to their own file", kRoot,
                   [](FakeHost& h) {
                     OwnedBy(h.AddDirectory("/home/other"), kOther);
                     OwnedBy(h.AddFile("/home/other/own.txt"), kOther);
                     // The link and its target have the same owner, who thereby gains no reach
                     // over anyone else's file.
                     OwnedBy(h.AddLink("/home/other/OWN.LST", "own.txt"), kOther);
                   },
                   "\\home\\other\\own.lst", 0, "/home/other/own.txt"},
        SharedCase{"a chain of the user's own links, back up the tree", kRoot,
                   [](FakeHost& h) {
                     OwnedBy(h.AddLink("/root/hop", "./precious.txt"), kRoot);
                     // Two relative links, each read from its own directory: from /tmp/dir up to
                     // /root/hop, and from /root to precious.txt.
                     OwnedBy(h.AddLink("/tmp/dir/x.lst", "../../root/hop"), kRoot);
                   },
                   "\\tmp\\dir\\x.lst", 0, "/root/precious.txt"},
        SharedCase{"a chain without an end", kRoot,
                   [](FakeHost& h) {
                     h.AddLink("/open/LOOP.LST", "B");
                     // The two links point at each other, so following them must stop by a limit
                     // or a check and end in 76.
                     h.AddLink("/open/B", "LOOP.LST");
                   },
                   "\\open\\loop.lst", 76},
        SharedCase{"another user's link to root's file where the directory is not sticky", kRoot,
                   [](FakeHost& h) {
                     FakeNode& open = h.AddDirectory("/open");
                     // No sticky bit here. Linux's own protection against foreign links works in
                     // sticky directories, so in this one the refusal has to come from the
                     // program.
                     open.permissions = 0777;
                     OwnedBy(h.AddLink("/open/x.lst", "/root/precious.txt"), kOther);
                   },
                   "\\open\\x.lst", 70, "/root/precious.txt"},
        SharedCase{"another user's file", kRoot,
                   [](FakeHost& h) { OwnedBy(h.AddFile("/tmp/dir/X.LST"), kOther); },
                   "\\tmp\\dir\\x.lst", 70},
        SharedCase{
            "another user's FIFO", kRoot,
            [](FakeHost& h) { OwnedBy(h.AddNode("/tmp/dir/X.LST", FileKind::Fifo), kOther); },
            "\\tmp\\dir\\x.lst", 70},
        SharedCase{"the directory owner's file", kUser,
                   [](FakeHost& h) { OwnedBy(h.AddFile("/tmp/dir/X.LST"), kRoot); },
                   "\\tmp\\dir\\x.lst", 0, "/tmp/dir/X.LST"},
        SharedCase{"the user's own file", kUser,
                   [](FakeHost& h) { OwnedBy(h.AddFile("/tmp/dir/X.LST"), kUser); },
                   "\\tmp\\dir\\x.lst", 0, "/tmp/dir/X.LST"}));

// --- A new file's name on the disk -----------------------------------------------

std::vector<HostCall> SyncingCalls(const FakeHost& host) {
  // Keeps the order of the calls and drops the rest of the log.
  std::vector<HostCall> calls;
  for (const FakeHost::CallRecord& record : host.Calls()) {
    if (record.call == HostCall::Sync || record.call == HostCall::SyncDirectory ||
        record.call == HostCall::Close) {
      calls.push_back(record.call);
    }
  }
  return calls;
}

TEST(ListFileNewName, ANewFilesDirectoryIsSyncedBeforeTheClosingCompletes) {
  FakeHost host;
  ListFile file(host);
  file.Open("new.lst");
  host.ClearFaults();
  // Marks the end of the opening in the log, so the comparison below covers just the writing and
  // the closing.
  const std::size_t opened = host.Calls().size();
  file.WriteText("abc");
  file.Close();
  std::vector<HostCall> closing;
  for (std::size_t i = opened; i < host.Calls().size(); ++i)
    closing.push_back(host.Calls()[i].call);
  // The order matters: the bytes go to the disk first, then the directory that holds the new name,
  // and the two descriptors are released last. A sync after the close could no longer report its
  // failure to a listing that is still open.
  EXPECT_EQ(closing,
            (std::vector<HostCall>{HostCall::WriteAt, HostCall::Sync, HostCall::SyncDirectory,
                                   HostCall::Close, HostCall::Close}));
  // An existing file has its name on the disk already.
  ListFile again(host);
  again.Open("new.lst");
  again.Close();
  std::vector<HostCall> calls = SyncingCalls(host);
  // Counted over the whole log: the one directory sync is the first listing's, and the second
  // opening of the same file adds none.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), HostCall::SyncDirectory), 1);
}

TEST(ListFileNewName, ADirectoryThatFailsToSyncIsAFailedClosing) {
  FakeHost host;
  // Two failures in a row: the first closing and its first retry both give 57, and the third
  // attempt completes. The default patience of 4 leaves room for that.
  host.FailNext(HostCall::SyncDirectory, EIO, 2);
  RetryingListing listing(host);
  ASSERT_TRUE(listing.Run("new.lst", FullListing()));
  EXPECT_EQ(listing.retries.failures, (std::vector<ErrorNumber>{57, 57}));
  EXPECT_EQ(host.Bytes("/NEW.LST"), ListingBytes(FullListing()));
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

// --- Failures and their retries ----------------------------------------------

// The index of the operation during which the listing's byte number `byte`
// (counted from 0) is written.
std::size_t OperationWritingByte(const std::vector<ListingOperation>& operations,
                                 std::size_t byte) {
  // Adds up the sizes until the sum passes `byte`. For byte 512 that is the first operation with
  // which the total reaches 513 or more; an operation that ends exactly at 512 is not the one. A
  // byte beyond the listing gives the number of operations.
  std::size_t written = 0;
  for (std::size_t i = 0; i < operations.size(); ++i) {
    written += ListingBytes({operations[i]}).size();
    if (written > byte) return i;
  }
  return operations.size();
}

TEST(ListFileRetry, AFailedBlockIsSentAgainWithTheRetriedBytesOnce) {
  FakeHost host;
  host.FailNext(HostCall::WriteAt, EIO);
  ListFile file(host);
  file.Open("x");
  // The loop is written out here, not left to RetryingListing, because the test needs the index of
  // the operation that failed.
  std::size_t failedOperation = 0;
  int failures = 0;
  for (std::size_t i = 0; i < FullListing().size(); ++i) {
    // Ends because a single fault was planted; the retry after it goes through.
    for (;;) {
      try {
        file.BeginOperation();
        Write(file, FullListing()[i]);
        break;
      } catch (const OutputFailure& failure) {
        EXPECT_EQ(failure.number, 57);
        // Unlike a full disk, a read or write error leaves the file open, and that is what makes a
        // retry possible.
        EXPECT_TRUE(file.IsOpen());
        failedOperation = i;
        ++failures;
      }
    }
  }
  file.Close();
  EXPECT_EQ(failures, 1);
  // The failure shows at the operation that starts the second block.
  EXPECT_EQ(failedOperation, OperationWritingByte(FullListing(), 512));
  EXPECT_EQ(host.Bytes("/X"), ListingBytes(FullListing()));
  // The log holds failed calls too: the first 512 is the refused block, the second the same block
  // sent again.
  EXPECT_EQ(host.WriteAtSizes().front(), 512U);
  EXPECT_EQ(host.WriteAtSizes()[1], 512U);
}

// An operation longer than a block: its first block reached the disk before
// the second failed, and the retry still writes every byte once.
TEST(ListFileRetry, AnOperationThatSentABlockBeforeItFailedIsWrittenOnceOnRetry) {
  FakeHost host;
  host.FailLater(HostCall::WriteAt, 1, EIO);
  ListFile file(host);
  file.Open("x");
  std::string head(300, 'h');
  std::string text;
  // The alphabet repeats every 26 letters, and 512 is no multiple of 26, so a block stored at the
  // wrong place would not match by chance.
  for (int i = 0; i < 1200; ++i) text += static_cast<char>('a' + i % 26);
  file.BeginOperation();
  // An operation of its own, still waiting in the buffer when the next one fails. The retry must
  // go back to byte 300 and not to 0, or these letters would be lost.
  file.WriteText(head);
  int failures = 0;
  for (;;) {
    try {
      // 300 and 1200 bytes make 1500. In the first attempt block one, with 212 bytes of the text,
      // goes out and block two fails. The retry returns to byte 300 and sends block one again,
      // then block two; the last 476 bytes wait for the closing.
      file.BeginOperation();
      file.WriteText(text);
      break;
    } catch (const OutputFailure& failure) {
      EXPECT_EQ(failure.number, 57);
      ++failures;
    }
  }
  file.Close();
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(host.Bytes("/X"), head + text);
  // The first block went twice to the same place, the failed one once more.
  EXPECT_EQ(host.WriteAtSizes(), (std::vector<std::size_t>{512, 512, 512, 512, 476}));
}

TEST(ListFileRetry, AFailedSyncMakesTheRetriedClosingStoreTheWholeListingAgain) {
  FakeHost host;
  host.FailNext(HostCall::Sync, EIO);
  RetryingListing listing(host);
  ASSERT_TRUE(listing.Run("x", FullListing()));
  EXPECT_EQ(listing.retries.failures, std::vector<ErrorNumber>{57});
  // The fake drops what was not on the disk when the sync failed.
  EXPECT_EQ(host.Bytes("/X"), ListingBytes(FullListing()));
  std::vector<std::size_t> sizes = host.WriteAtSizes();
  // 53 writes before the failed sync, 52 full blocks and the 421 bytes, and two after it. The
  // retried closing sends the 52 blocks as one write of 26624 bytes and then the last 421 again.
  // Writing only the last block anew would not do, as a failed sync may have lost the earlier
  // ones.
  ASSERT_EQ(sizes.size(), 55U);
  EXPECT_EQ(sizes[53], 52U * 512);
  EXPECT_EQ(sizes[54], 421U);
}

TEST(ListFileRetry, AFailedCloseAfterTheSyncCompletesOnRetry) {
  FakeHost host;
  ListFile file(host);
  file.Open("x");
  file.WriteText("abc");
  // Planted after the opening, so that the fault meets the closing's first Close call and no
  // descriptor released on the way in.
  host.FailLater(HostCall::Close, 0, EIO);
  EXPECT_EQ(testing::FailureNumber([&] { file.Close(); }), 57);
  // The bytes were already synced, so this second call has only to finish the release and must not
  // add "abc" again.
  file.Close();
  EXPECT_EQ(host.Bytes("/X"), "abc");
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

TEST(ListFileFullDisk, DuringWritingClosesTheFileThenEveryRetryFailsWith52) {
  FakeHost host;
  host.SetCapacity(10000);
  RetryingListing listing(host, 3);
  EXPECT_FALSE(listing.Run("x", FullListing()));
  // The first failure is the full disk, which closes the file; the retries then write to a closed
  // file and get 52.
  EXPECT_EQ(listing.retries.failures, (std::vector<ErrorNumber>{61, 52, 52}));
  EXPECT_FALSE(listing.file.IsOpen());
  // What fitted stays: 19 blocks make 9728 bytes, and 272 bytes of the twentieth fill the 10000.
  EXPECT_EQ(host.Bytes("/X"), ListingBytes(FullListing()).substr(0, 10000));
  EXPECT_EQ(host.OpenDescriptors(), 0);
  // The closing never reports a listing with a lost tail as done.
  EXPECT_EQ(testing::FailureNumber([&] { listing.file.Close(); }), 52);
}

TEST(ListFileFullDisk, DuringClosingTheRetriedClosingFailsWith52) {
  const std::string expected = ListingBytes(FullListing());
  FakeHost host;
  // One byte short. The operations all go through, since their full blocks fit and the last 421
  // bytes stay in the buffer; only the closing finds that 420 of them can be stored.
  host.SetCapacity(expected.size() - 1);
  ListFile file(host);
  file.Open("x");
  for (const ListingOperation& operation : FullListing()) {
    file.BeginOperation();
    Write(file, operation);
  }
  std::vector<ErrorNumber> failures;
  // A closing that returned normally would add nothing to the list, so the comparison with three
  // numbers also shows that none of the attempts passed for a success.
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      file.Close();
    } catch (const OutputFailure& failure) {
      failures.push_back(failure.number);
    }
  }
  EXPECT_EQ(failures, (std::vector<ErrorNumber>{61, 52, 52}));
  EXPECT_EQ(host.Bytes("/X"), expected.substr(0, expected.size() - 1));
  // A new opening starts afresh.
  host.SetCapacity(1000000);
  // The lost listing is forgotten with the next opening: the same ListFile writes and closes
  // without a 52.
  file.Open("y");
  file.WriteText("fresh");
  file.Close();
  EXPECT_EQ(host.Bytes("/Y"), "fresh");
}

TEST(ListFileFullDisk, TheEndOfTheProgramAfterALostClosingShowsNoReport) {
  testing::TestProgram test;
  Program& program = test.program;
  // Room for "abc" out of "abcdef". The text fits the buffer, so the failure comes at the closing.
  test.host.SetCapacity(3);
  program.listFile.Open("x");
  program.listFile.WriteText("abcdef");
  EXPECT_THROW(program.listFile.Close(), OutputFailure);
  // Esc on the recovery screen: the program ends through the closing notice
  // and not through the FatalReport.
  program.failure.activeRecovery = ActiveRecovery::Disk;
  bool recoveryRan = false;
  // Stands in for the real screen and just records that it was called, which must not happen while
  // the program is ending.
  program.failure.diskRecoveryScreen = [&] { recoveryRan = true; };
  // The listing is already lost, so closing the file again would give 52, but here that must not
  // surface: ProgramEnd is what leaves the call.
  EXPECT_THROW(CloseAllChannels(program.Layer()), ProgramEnd);
  EXPECT_FALSE(recoveryRan);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(program.console.screen().RowText(row).find("Bad file"), std::string::npos) << row;
  }
  EXPECT_EQ(test.host.Bytes("/X"), "abc");
}

// --- Every single fault ---------------------------------------------------------

struct Scenario {
  // `name` is what the user types and `path` the node on the host that receives the bytes; `words`
  // is how much of the listing is written.
  const char* what;
  std::function<void(FakeHost&)> setUp;
  std::string name;
  std::string path;
  int words;
};

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.what; }

class ListFileEveryFault : public ::testing::TestWithParam<Scenario> {
 protected:
  // The calls and the bytes of a run without any fault.
  void SetUp() override {
    FakeHost host;
    GetParam().setUp(host);
    RetryingListing listing(host);
    ASSERT_TRUE(listing.Run(GetParam().name, Operations()));
    ASSERT_TRUE(listing.retries.failures.empty());
    // The number of host calls in a clean run is the range of indexes the tests go through. Up to
    // its fault a faulty run makes the same calls, so index n means the same call in both.
    calls = host.Calls().size();
    clean = host.Bytes(GetParam().path);
    // Taken from the end of the file, as text may stand before the listing. The file with 700
    // letters and an end mark gives 700, because the listing starts on the mark.
    start = clean.size() - ListingBytes(Operations()).size();
  }
  std::vector<ListingOperation> Operations() const {
    return testing::ExpectedOperations("2345678", testing::ListingEnd::File, GetParam().words);
  }

  std::size_t calls = 0;
  std::string clean;
  std::size_t start = 0;  // where the listing begins in the file
};

TEST_P(ListFileEveryFault, AnErrorAtAnyCallLeavesTheCleanBytesAfterTheRetry) {
  for (std::size_t index = 0; index < calls; ++index) {
    // A fresh host for each index, so that one run meets one fault and begins with the same files
    // as the clean run.
    FakeHost host;
    GetParam().setUp(host);
    host.FailCall(index, EIO);
    RetryingListing listing(host);
    ASSERT_TRUE(listing.Run(GetParam().name, Operations())) << "call " << index;
    const char* call = testing::CallName(host.Calls()[index].call);
    // At most one and not exactly one: an error may fall on a call whose failure the list file can
    // pass over. Whichever it is, the bytes must equal the clean ones.
    EXPECT_LE(listing.retries.failures.size(), 1U) << call;
    for (ErrorNumber number : listing.retries.failures) EXPECT_EQ(number, 57) << call;
    EXPECT_EQ(host.Bytes(GetParam().path), clean) << "EIO at call " << index << ", " << call;
    EXPECT_EQ(host.OpenDescriptors(), 0) << call;
  }
}

TEST_P(ListFileEveryFault, AFullDiskAtAnyCallStoresAPrefixAndNeverCompletes) {
  for (std::size_t index = 0; index < calls; ++index) {
    FakeHost host;
    GetParam().setUp(host);
    host.FailCall(index, ENOSPC);
    // Three failures are enough to see 61 followed by two times 52, which shows that the retries
    // do not turn a lost listing into a finished one.
    RetryingListing listing(host, 3);
    const bool done = listing.Run(GetParam().name, Operations());
    const char* call = testing::CallName(host.Calls()[index].call);
    const std::string after = host.Bytes(GetParam().path);
    if (done) {
      // An opening that failed and was retried.
      EXPECT_LE(listing.retries.failures.size(), 1U) << call;
      EXPECT_EQ(after, clean) << call;
    } else {
      EXPECT_EQ(listing.retries.failures, (std::vector<ErrorNumber>{61, 52, 52})) << call;
      // Compares the stored bytes with the same length of the clean file. A result longer than the
      // clean one would fail here as well.
      EXPECT_EQ(clean.compare(0, after.size(), after), 0) << "not a prefix, ENOSPC at " << call;
      // Text that stood before the listing must survive the full disk.
      EXPECT_GE(after.size(), start) << call;
    }
    EXPECT_EQ(host.OpenDescriptors(), 0) << call;
  }
}

TEST_P(ListFileEveryFault, AShortBlockKeepsWhatItStored) {
  for (std::size_t index = 0; index < calls; ++index) {
    FakeHost host;
    GetParam().setUp(host);
    // The call with this index stores 100 bytes of what it was given. Calls that write nothing are
    // not affected, and their runs complete.
    host.StoreShort(index, 100);
    RetryingListing listing(host, 2);
    const bool done = listing.Run(GetParam().name, Operations());
    if (done) continue;  // not a write
    const std::string after = host.Bytes(GetParam().path);
    EXPECT_EQ(listing.retries.failures, (std::vector<ErrorNumber>{61, 52}));
    EXPECT_EQ(clean.compare(0, after.size(), after), 0) << "call " << index;
    // The short write is the last one in the log, so the others are the full blocks before it. If
    // the third block falls short, the file ends at start + 1024 + 100.
    const std::size_t blocksBefore = host.WriteAtSizes().size() - 1;
    EXPECT_EQ(after.size(), start + 512 * blocksBefore + 100) << "call " << index;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Listings, ListFileEveryFault,
    ::testing::Values(Scenario{"a new file", [](FakeHost&) {}, "555-5555.LST", "/555-5555.LST",
                               2187},
                      Scenario{"an existing file in other case, with an end mark",
                               [](FakeHost& h) {
                                 // The listing starts at byte 700, inside a block, over the mark;
                                 // the "zz" behind it has to go even when the listing stops early.
                                 h.AddFile("/lists/Old.lst", std::string(700, 'o') + "\x1a" + "zz");
                               },
                               "\\lists\\old.lst", "/lists/Old.lst", 200},
                      Scenario{"a FIFO", [](FakeHost& h) { h.AddNode("/spool", FileKind::Fifo); },
                               "\\spool", "/spool", 100},
                      Scenario{"a file through a chain of links",
                               [](FakeHost& h) {
                                 h.AddFile("/lists/REAL.LST", "before\r\n");
                                 h.AddLink("/lists/HOP", "REAL.LST");
                                 // Two relative links, each read from its own directory:
                                 // /home/LINK.LST leads to /lists/HOP and that to REAL.LST. The 8
                                 // bytes already there put the listing's start at 8.
                                 h.AddLink("/home/LINK.LST", "../lists/HOP");
                               },
                               "\\home\\link.lst", "/lists/REAL.LST", 100}));

}  // namespace
}  // namespace lexiphon
