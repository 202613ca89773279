// The list file: the append position, the block buffer, the opening's
// refusals, and what a retry after any single failure leaves in the file.
#include "console/channels/list_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "console/failure.h"
#include "support/fake_host.h"
#include "support/listings.h"
#include "support/test_program.h"

namespace lexiphon {
namespace {

using testing::FakeHost;
using testing::FakeNode;
using testing::HostCall;
using testing::ListingBytes;
using testing::ListingOperation;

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
  RetryingListing(FakeHost& fakeHost, int patience = 4)
      : host(fakeHost), file(fakeHost), patience(patience) {}

  bool Attempt(const std::function<void()>& operation) {
    for (;;) {
      try {
        operation();
        return true;
      } catch (const OutputFailure& failure) {
        failures.push_back(failure.number);
        if (static_cast<int>(failures.size()) >= patience) return false;
      }
    }
  }

  bool Run(const std::string& name, const std::vector<ListingOperation>& operations) {
    if (!Attempt([&] { file.Open(name); })) return false;
    for (const ListingOperation& operation : operations) {
      bool done = Attempt([&] {
        file.BeginOperation();
        Write(file, operation);
      });
      if (!done) return false;
    }
    return Attempt([&] { file.Close(); });
  }

  FakeHost& host;
  ListFile file;
  int patience;
  std::vector<ErrorNumber> failures;
};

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
  file.Close();
  EXPECT_TRUE(host.Calls().empty());
  try {
    file.WriteText("a");
    FAIL() << "wrote to a closed file";
  } catch (const OutputFailure& failure) {
    EXPECT_EQ(failure.number, 52);
  }
}

// --- The append position ---------------------------------------------------

struct AppendCase {
  const char* what;
  std::string before;
  std::string after;  // the file after a listing of "NEW" CR LF
};

void PrintTo(const AppendCase& c, std::ostream* out) { *out << c.what; }

class ListFileAppend : public ::testing::TestWithParam<AppendCase> {};

TEST_P(ListFileAppend, StartsAfterTheLastByteOrOverAnEndMark) {
  FakeHost host;
  host.AddFile("/OLD.LST", GetParam().before);
  ListFile file(host);
  file.Open("old.lst");
  file.WriteLine("NEW");
  file.Close();
  EXPECT_EQ(host.Bytes("/OLD.LST"), GetParam().after);
}

const std::string kThousand(1000, 'a');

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
  const int descriptors = host.OpenDescriptors();
  ListFile file(host);
  try {
    file.Open(name);
  } catch (const OutputFailure& failure) {
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(host.OpenDescriptors(), descriptors);
    return failure.number;
  }
  return 0;
}

TEST(ListFileOpening, ASecondOpeningFailsWith55AfterResolving) {
  FakeHost host;
  ListFile file(host);
  file.Open("a.lst");
  for (auto [name, number] : {std::pair{"b.lst", 55}, {"lpt1:", 55}, {"", 52}, {"a|b", 64}}) {
    try {
      file.Open(name);
      FAIL() << name;
    } catch (const OutputFailure& failure) {
      EXPECT_EQ(failure.number, number) << name;
    }
  }
  file.WriteText("kept");
  file.Close();
  EXPECT_EQ(host.Bytes("/A.LST"), "kept");
  EXPECT_EQ(file.FullName(), "C:\\A.LST");
}

TEST(ListFileOpening, AFileThatVanishesAfterCreationIsNotFound) {
  FakeHost host;
  host.FailLater(HostCall::OpenAt, 2, ENOENT);  // the opening after the creation
  EXPECT_EQ(OpeningFails(host, "new.lst"), 53);
  EXPECT_EQ(host.Bytes("/NEW.LST"), "");
  EXPECT_TRUE(host.Exists("/NEW.LST"));
}

TEST(ListFileOpening, CreationRefusals) {
  struct Case {
    const char* what;
    std::function<void(FakeHost&)> setUp;
    ErrorNumber number;
  };
  const Case cases[] = {
      {"no free directory entry", [](FakeHost& h) { h.SetFreeEntries(0); }, 67},
      {"no room with entries free", [](FakeHost& h) { h.FailLater(HostCall::OpenAt, 1, ENOSPC); },
       61},
      {"directory not writable", [](FakeHost& h) { h.Find("/")->writable = false; }, 75},
      {"read-only file system", [](FakeHost& h) { h.SetReadOnly(true); }, 70},
      {"quota", [](FakeHost& h) { h.FailLater(HostCall::OpenAt, 1, EDQUOT); }, 61},
      {"disk not ready", [](FakeHost& h) { h.FailLater(HostCall::OpenAt, 1, ENOMEDIUM); }, 71},
  };
  for (const Case& c : cases) {
    FakeHost host;
    c.setUp(host);
    EXPECT_EQ(OpeningFails(host, "new.lst"), c.number) << c.what;
    EXPECT_FALSE(host.Exists("/NEW.LST")) << c.what;
  }
}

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
    if (c.second != 0) host.FailLater(HostCall::OpenAt, 0, c.second);
    EXPECT_EQ(OpeningFails(host, "old.lst"), c.number) << c.what;
    EXPECT_EQ(host.Bytes("/OLD.LST"), "old") << c.what;
  }
  // The file system's own refusal of reading takes the same road.
  FakeHost host;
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
  EXPECT_EQ(OpeningFails(host, "SHARED.LST"), 70);
  first.WriteText("one");
  first.Close();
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
    host.AddFile("/OLD.LST");
    host.FailNext(HostCall::OpenAt, error);
    EXPECT_EQ(OpeningFails(host, "old.lst"), number) << "errno " << error;
  }
  FakeHost host;
  host.FailNext(HostCall::OpenDirectory, ENOENT);
  EXPECT_EQ(OpeningFails(host, "x"), 76);
  host.FailNext(HostCall::ListDirectory, EIO);
  EXPECT_EQ(OpeningFails(host, "x"), 57);
  host.FailNext(HostCall::Lock, ENOLCK);
  EXPECT_EQ(OpeningFails(host, "x"), 75);
}

TEST(ListFileOpening, AnUnreadableDirectoryStillTakesTheNameAsTyped) {
  FakeHost host;
  host.AddDirectory("/box").readable = false;
  ListFile file(host);
  file.Open("\\box\\x");
  file.WriteText("in");
  file.Close();
  EXPECT_EQ(host.Bytes("/box/X"), "in");
}

// --- Devices ----------------------------------------------------------------

TEST(ListFileDevices, ATerminalIsSetRawAndGetsEveryByteAtOnce) {
  FakeHost host;
  host.AddNode("/dev/tty", FileKind::CharacterDevice).terminal = true;
  ListFile file(host);
  file.Open("\\dev\\tty");
  EXPECT_TRUE(host.Find("/dev/tty")->raw);
  file.WriteLine("ab");
  EXPECT_EQ(host.Bytes("/dev/tty"), "ab\r\n");
  file.Close();
  EXPECT_FALSE(host.Find("/dev/tty")->raw);
  EXPECT_TRUE(host.WriteAtSizes().empty());
  EXPECT_EQ(host.OpenDescriptors(), 0);

  host.FailNext(HostCall::MakeRaw, EIO);
  EXPECT_EQ(OpeningFails(host, "\\dev\\tty"), 57);
}

TEST(ListFileDevices, AFifoIsWrittenFromAWritingEndOnly) {
  FakeHost host;
  FakeNode& fifo = host.AddNode("/spool", FileKind::Fifo);
  fifo.hasReader = false;
  EXPECT_EQ(OpeningFails(host, "\\spool"), 68);
  fifo.hasReader = true;
  ListFile file(host);
  file.Open("\\spool");
  file.WriteText("abc");
  file.Close();
  EXPECT_EQ(host.Bytes("/spool"), "abc");
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

TEST(ListFileDevices, AFullDeviceLosesTheListing) {
  FakeHost host;
  ListFile file(host);
  file.Open("\\dev\\null");
  host.FailNext(HostCall::Write, ENOSPC);
  try {
    file.WriteText("a");
    FAIL();
  } catch (const OutputFailure& failure) {
    EXPECT_EQ(failure.number, 61);
  }
  EXPECT_FALSE(file.IsOpen());
}

// --- Failures and their retries ----------------------------------------------

// The index of the operation during which the listing's byte number `byte`
// (counted from 0) is written.
std::size_t OperationWritingByte(const std::vector<ListingOperation>& operations,
                                 std::size_t byte) {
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
  std::size_t failedOperation = 0;
  int failures = 0;
  for (std::size_t i = 0; i < FullListing().size(); ++i) {
    for (;;) {
      try {
        file.BeginOperation();
        Write(file, FullListing()[i]);
        break;
      } catch (const OutputFailure& failure) {
        EXPECT_EQ(failure.number, 57);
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
  EXPECT_EQ(host.WriteAtSizes().front(), 512U);
  EXPECT_EQ(host.WriteAtSizes()[1], 512U);
}

TEST(ListFileRetry, AFailedSyncMakesTheRetriedClosingStoreTheWholeListingAgain) {
  FakeHost host;
  host.FailNext(HostCall::Sync, EIO);
  RetryingListing listing(host);
  ASSERT_TRUE(listing.Run("x", FullListing()));
  EXPECT_EQ(listing.failures, std::vector<ErrorNumber>{57});
  // The fake drops what was not on the disk when the sync failed.
  EXPECT_EQ(host.Bytes("/X"), ListingBytes(FullListing()));
  std::vector<std::size_t> sizes = host.WriteAtSizes();
  ASSERT_EQ(sizes.size(), 55U);
  EXPECT_EQ(sizes[53], 52U * 512);
  EXPECT_EQ(sizes[54], 421U);
}

TEST(ListFileRetry, AFailedCloseAfterTheSyncCompletesOnRetry) {
  FakeHost host;
  ListFile file(host);
  file.Open("x");
  file.WriteText("abc");
  host.FailLater(HostCall::Close, 0, EIO);
  try {
    file.Close();
    FAIL();
  } catch (const OutputFailure& failure) {
    EXPECT_EQ(failure.number, 57);
  }
  file.Close();
  EXPECT_EQ(host.Bytes("/X"), "abc");
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

TEST(ListFileFullDisk, DuringWritingClosesTheFileThenEveryRetryFailsWith52) {
  FakeHost host;
  host.SetCapacity(10000);
  RetryingListing listing(host, 3);
  EXPECT_FALSE(listing.Run("x", FullListing()));
  EXPECT_EQ(listing.failures, (std::vector<ErrorNumber>{61, 52, 52}));
  EXPECT_FALSE(listing.file.IsOpen());
  EXPECT_EQ(host.Bytes("/X"), ListingBytes(FullListing()).substr(0, 10000));
  EXPECT_EQ(host.OpenDescriptors(), 0);
  // The closing never reports a listing with a lost tail as done.
  try {
    listing.file.Close();
    FAIL();
  } catch (const OutputFailure& failure) {
    EXPECT_EQ(failure.number, 52);
  }
}

TEST(ListFileFullDisk, DuringClosingTheRetriedClosingFailsWith52) {
  const std::string expected = ListingBytes(FullListing());
  FakeHost host;
  host.SetCapacity(expected.size() - 1);
  ListFile file(host);
  file.Open("x");
  for (const ListingOperation& operation : FullListing()) {
    file.BeginOperation();
    Write(file, operation);
  }
  std::vector<ErrorNumber> failures;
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
  file.Open("y");
  file.WriteText("fresh");
  file.Close();
  EXPECT_EQ(host.Bytes("/Y"), "fresh");
}

TEST(ListFileFullDisk, TheEndOfTheProgramAfterALostClosingShowsNoReport) {
  testing::TestProgram test;
  Program& program = test.program;
  test.host.SetCapacity(3);
  program.listFile.Open("x");
  program.listFile.WriteText("abcdef");
  EXPECT_THROW(program.listFile.Close(), OutputFailure);
  // Esc on the recovery screen: the program ends through the closing notice
  // and not through the FatalReport.
  program.failure.activeRecovery = ActiveRecovery::Disk;
  bool recoveryRan = false;
  program.failure.diskRecoveryScreen = [&] { recoveryRan = true; };
  EXPECT_THROW(CloseAllChannels(program.Layer()), ProgramEnd);
  EXPECT_FALSE(recoveryRan);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(program.console.screen().RowText(row).find("Bad file"), std::string::npos) << row;
  }
  EXPECT_EQ(test.host.Bytes("/X"), "abc");
}

// --- Every single fault ---------------------------------------------------------

struct Scenario {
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
    ASSERT_TRUE(listing.failures.empty());
    calls = host.Calls().size();
    clean = host.Bytes(GetParam().path);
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
    FakeHost host;
    GetParam().setUp(host);
    host.FailCall(index, EIO);
    RetryingListing listing(host);
    ASSERT_TRUE(listing.Run(GetParam().name, Operations())) << "call " << index;
    const char* call = testing::CallName(host.Calls()[index].call);
    EXPECT_LE(listing.failures.size(), 1U) << call;
    for (ErrorNumber number : listing.failures) EXPECT_EQ(number, 57) << call;
    EXPECT_EQ(host.Bytes(GetParam().path), clean) << "EIO at call " << index << ", " << call;
    EXPECT_EQ(host.OpenDescriptors(), 0) << call;
  }
}

TEST_P(ListFileEveryFault, AFullDiskAtAnyCallStoresAPrefixAndNeverCompletes) {
  for (std::size_t index = 0; index < calls; ++index) {
    FakeHost host;
    GetParam().setUp(host);
    host.FailCall(index, ENOSPC);
    RetryingListing listing(host, 3);
    const bool done = listing.Run(GetParam().name, Operations());
    const char* call = testing::CallName(host.Calls()[index].call);
    const std::string after = host.Bytes(GetParam().path);
    if (done) {
      // An opening that failed and was retried.
      EXPECT_LE(listing.failures.size(), 1U) << call;
      EXPECT_EQ(after, clean) << call;
    } else {
      EXPECT_EQ(listing.failures, (std::vector<ErrorNumber>{61, 52, 52})) << call;
      EXPECT_EQ(clean.compare(0, after.size(), after), 0) << "not a prefix, ENOSPC at " << call;
      EXPECT_GE(after.size(), start) << call;
    }
    EXPECT_EQ(host.OpenDescriptors(), 0) << call;
  }
}

TEST_P(ListFileEveryFault, AShortBlockKeepsWhatItStored) {
  for (std::size_t index = 0; index < calls; ++index) {
    FakeHost host;
    GetParam().setUp(host);
    host.StoreShort(index, 100);
    RetryingListing listing(host, 2);
    const bool done = listing.Run(GetParam().name, Operations());
    if (done) continue;  // not a write
    const std::string after = host.Bytes(GetParam().path);
    EXPECT_EQ(listing.failures, (std::vector<ErrorNumber>{61, 52}));
    EXPECT_EQ(clean.compare(0, after.size(), after), 0) << "call " << index;
    const std::size_t blocksBefore = host.WriteAtSizes().size() - 1;
    EXPECT_EQ(after.size(), start + 512 * blocksBefore + 100) << "call " << index;
  }
}

INSTANTIATE_TEST_SUITE_P(Listings, ListFileEveryFault,
                         ::testing::Values(Scenario{"a new file", [](FakeHost&) {}, "555-5555.LST",
                                                    "/555-5555.LST", 2187},
                                           Scenario{
                                               "an existing file in other case, with an end mark",
                                               [](FakeHost& h) {
                                                 h.AddFile("/lists/Old.lst",
                                                           std::string(700, 'o') + "\x1a" + "zz");
                                               },
                                               "\\lists\\old.lst", "/lists/Old.lst", 200}));

}  // namespace
}  // namespace lexiphon
