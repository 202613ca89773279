/*
 * Turns a string of bytes into one run of the program and judges the files it leaves behind. The
 * leading bytes may set up a fault in the fake host, and the rest are queued as keys before the
 * program starts. Afterwards the host's directories are walked and each regular file is compared
 * with the listings that its own telephone numbers call for. The first fault found is the one
 * reported.
 */
#include "support/random_session.h"

#include <cerrno>
#include <functional>

#include "session/driver.h"
#include "support/listings.h"
#include "support/test_program.h"

namespace lexiphon::testing {
namespace {

// Weighted towards the keys that move a session on, so that random input
// reaches every point of input: digits, menu keys, answers, names.
Key KeyFromByte(std::uint8_t byte) {
  // Repetition is the weighting. The string has 70 characters, 40 of them digits, and bytes 0 to
  // 249 run through it three times and then over the digits once more, so 160 of the 256 byte
  // values type a digit.
  static const char kTyped[] =
      "0123456789012345678901234567890123456789sdpSDPyYn \x1b\r\r\r"
      "abc.lst\\/,\"*:x\x08\x08";
  static const Key kNamed[] = {
      Key::Named(KeyName::Left),
      Key::Named(KeyName::Right),
      Key::Named(KeyName::Home),
      Key::Named(KeyName::End),
      Key::Named(KeyName::Delete),
      Key::Named(KeyName::Insert),
      Key::Named(KeyName::Up),
      Key::Named(KeyName::Function),
      Key::Named(KeyName::Left, kCtrl),
      Key::Named(KeyName::Unnamed, kAlt),
      Key::Char(3),
      Key::Char(9),
      Key::Char(21),
      Key::Char(5),
  };
  // Leaves out the terminating zero, which would otherwise be typed as a key.
  constexpr std::size_t kTypedCount = sizeof kTyped - 1;
  constexpr std::size_t kNamedCount = sizeof kNamed / sizeof kNamed[0];
  // Ctrl+C ends the program at a line entry: keep it rare.
  if (byte < 250) return Key::Char(static_cast<std::uint8_t>(kTyped[byte % kTypedCount]));
  return kNamed[(byte - 250) * 3 % kNamedCount];
}

constexpr SystemError kErrors[] = {EIO, ENOSPC, EROFS, EACCES, ENOENT, EWOULDBLOCK, ENXIO, EINTR};

void ChooseFaults(FakeHost& host, const std::vector<std::uint8_t>& bytes, std::size_t& at) {
  // With fewer than four bytes no fault is set and `at` stays put, so even the first bytes become
  // keys.
  if (bytes.size() < 4) return;
  std::uint8_t kind = bytes[0];
  // The low three bits choose both the call and its error: bytes 1, 2, 3 make call number 19 fail
  // with EACCES.
  if (kind % 4 == 1) host.FailCall(bytes[1] * 8u + bytes[2] % 8, kErrors[bytes[2] % 8]);
  if (kind % 4 == 2) host.SetCapacity(bytes[1] * 64u + bytes[2]);
  if (kind % 4 == 3) host.Remove("/dev/lp0");
  at = 3;
}

void CheckFilesBelow(FakeHost& host, const std::string& directory, RandomRunResult& result) {
  for (const std::string& name : host.Entries(directory)) {
    std::string path = directory == "/" ? "/" + name : directory + "/" + name;
    // Skipping the directory here keeps everything below it out of the counts as well.
    if (path == "/dev") continue;
    FakeNode* node = host.Find(path);
    if (node->kind == FileKind::Directory) {
      CheckFilesBelow(host, path, result);
    } else if (node->kind == FileKind::Regular) {
      ++result.listFiles;
      std::string fault = CheckListFileBytes(node->bytes, &result.completeListings);
      if (!fault.empty() && result.fault.empty()) result.fault = path + ": " + fault;
    }
  }
}

// True when the text could be the start of a header line cut before the
// end of its number.
bool IsHeaderPrefix(const std::string& text) {
  // The word totals that seven digits can give, one factor of three for each digit above 1.
  for (int total : {1, 3, 9, 27, 81, 243, 729, 2187}) {
    std::string lead = std::string("Here ") + (total == 1 ? "is" : "are") + " the " +
                       std::to_string(total) + (total == 1 ? " word" : " words") +
                       " representing telephone number ";
    std::size_t common = std::min(text.size(), lead.size());
    if (text.compare(0, common, lead, 0, common) != 0) continue;
    // What follows the lead: the number as ddd-dddd, cut somewhere.
    std::string number = text.substr(common);
    // Eight characters would be a whole number, which the caller compares as a listing instead. A
    // text cut within the lead leaves nothing here and passes; "234-5" passes too.
    bool shaped = number.size() < 8;
    for (std::size_t i = 0; i < number.size() && shaped; ++i) {
      shaped = i == 3 ? number[i] == '-' : number[i] >= '0' && number[i] <= '9';
    }
    if (shaped) return true;
  }
  return false;
}

}  // namespace

std::string CheckListFileBytes(const std::string& bytes, int* completeListings) {
  static const std::string kMarker = " representing telephone number ";
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t marker = bytes.find(kMarker, at);
    // Without a marker this sum wraps round, so the test for npos has to come before its use.
    std::size_t digitsAt = marker + kMarker.size();
    std::string digits;
    if (marker != std::string::npos && digitsAt + 8 <= bytes.size()) {
      // Steps over the fourth character unchecked; the comparison with the expected listing
      // catches anything but a hyphen there.
      digits = bytes.substr(digitsAt, 3) + bytes.substr(digitsAt + 4, 4);
    }
    if (digits.size() != 7 || digits.find_first_not_of("0123456789") != std::string::npos) {
      // Too little is left to name its number: it must begin a header.
      if (IsHeaderPrefix(bytes.substr(at))) return "";
      return "bytes at " + std::to_string(at) + " begin no listing";
    }
    std::string expected = ExpectedFileBytes(digits);
    std::string actual = bytes.substr(at, expected.size());
    // Only as many bytes as the file still has are compared, so a listing cut short at the end of
    // the file counts as matching but not as complete.
    if (expected.compare(0, actual.size(), actual) != 0) {
      return "listing at " + std::to_string(at) + " differs from the listing of " + digits;
    }
    if (actual.size() < expected.size()) return "";  // a prefix ends the file
    if (completeListings != nullptr) ++*completeListings;
    at += expected.size();
  }
  return "";
}

RandomRunResult RunWithRandomKeys(const std::vector<std::uint8_t>& bytes) {
  TestProgram t;
  std::size_t at = 0;
  ChooseFaults(t.host, bytes, at);
  for (; at < bytes.size(); ++at) t.keyboard.Press(KeyFromByte(bytes[at]));
  RandomRunResult result;
  result.status = RunProgram(t.program);
  // Set before the files are checked, so this fault wins over any found in them.
  if (t.program.listFile.IsOpen()) result.fault = "the list file is still open at the end";
  CheckFilesBelow(t.host, "/", result);
  return result;
}

}  // namespace lexiphon::testing
