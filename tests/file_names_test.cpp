// Resolving list-file names: what the user types, the full name it becomes
// or the number it fails with, and the Linux file that the opening reaches.
#include "console/channels/list_file/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/channels/list_file/list_file.h"
#include "console/failure.h"
#include "support/fake_host.h"

namespace lexiphon {
namespace {

using testing::FakeHost;

// A working directory of the given length, made of real lower-case names.
std::string DirectoryOfLength(std::size_t length) {
  std::string directory;
  while (directory.size() + 11 <= length) directory += "/directory";
  // Appended in place: GCC 12 at -O3 takes "/" + std::string(...) for an
  // overlapping copy (-Wrestrict), though it is none.
  directory += '/';
  directory.append(length - directory.size(), 'd');
  return directory;
}

struct NameCase {
  std::string entry;
  std::string fullName;  // expected full name, when the opening succeeds
  ErrorNumber error;     // expected number, when it fails
  std::string opened;    // the Linux file that receives the listing
  std::string directory = "/LISTS";
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << '"' << c.entry << "\" in " << c.directory;
}

class NameResolving : public ::testing::TestWithParam<NameCase> {
 protected:
  NameResolving() {
    host.AddDirectory("/LISTS/sub");
    host.AddFile("/LISTS/Old.Lst", "old\r\n");
    host.AddDirectory("/home/user");
    host.AddFile("/twins/list.TXT");
    host.AddFile("/twins/List.txt");
    host.AddFile("/twins/LIST.TXT.bak");
    host.AddNode("/dev/sda", FileKind::BlockDevice);
    host.AddNode("/run/control", FileKind::Socket);
    host.AddDirectory(DirectoryOfLength(114));
    host.AddDirectory(DirectoryOfLength(115));
  }
  FakeHost host;
};

TEST_P(NameResolving, GivesTheFullNameOrTheNumber) {
  const NameCase& c = GetParam();
  host.SetCurrentDirectory(c.directory);
  ListFile file(host);
  const std::string before = c.opened.empty() ? "" : host.Bytes(c.opened);
  try {
    file.Open(c.entry);
    EXPECT_EQ(c.error, 0) << "opened " << file.FullName();
    EXPECT_EQ(file.FullName(), c.fullName);
    file.WriteText("#");
    file.Close();
    EXPECT_EQ(host.Bytes(c.opened), before + "#") << c.opened;
  } catch (const OutputFailure& failure) {
    EXPECT_EQ(failure.number, c.error);
  }
  EXPECT_EQ(host.OpenDescriptors(), 0);
}

// The full name of a Linux path below the top directory.
std::string OnDrive(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c;
  return "C:" + path;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, NameResolving,
    ::testing::Values(
        // The examples and the naming rules.
        NameCase{"list.txt", "C:\\LISTS\\LIST.TXT", 0, "/LISTS/LIST.TXT"},
        NameCase{"LIST.TXT", "C:\\LISTS\\LIST.TXT", 0, "/LISTS/LIST.TXT"},
        NameCase{"c:list.txt", "C:\\LISTS\\LIST.TXT", 0, "/LISTS/LIST.TXT"},
        NameCase{"555-1234.LST", "C:\\LISTS\\555-1234.LST", 0, "/LISTS/555-1234.LST"},
        NameCase{"abcdefghij", "C:\\LISTS\\ABCDEFGH.IJ", 0, "/LISTS/ABCDEFGH.IJ"},
        NameCase{"abcdefghijklmno", "C:\\LISTS\\ABCDEFGH.IJK", 0, "/LISTS/ABCDEFGH.IJK"},
        NameCase{"abc.lstxyz", "C:\\LISTS\\ABC.LST", 0, "/LISTS/ABC.LST"},
        NameCase{"list.", "C:\\LISTS\\LIST", 0, "/LISTS/LIST"},
        NameCase{"abcdefghij.lst", "", 64, ""}, NameCase{"a.b.c", "", 64, ""},
        NameCase{"list*.lst", "", 64, ""}, NameCase{"list?", "", 64, ""},
        NameCase{"a|b", "", 64, ""}, NameCase{"a+b", "", 64, ""}, NameCase{"a,b", "", 64, ""},
        NameCase{"a;b", "", 64, ""}, NameCase{"a<b", "", 64, ""}, NameCase{"a=b", "", 64, ""},
        NameCase{"a>b", "", 64, ""}, NameCase{"a[b", "", 64, ""}, NameCase{"a]b", "", 64, ""},
        NameCase{"a\"b", "", 64, ""}, NameCase{"ab:c", "", 64, ""},
        NameCase{"a:b", "", 68, ""},  // drive A
        NameCase{"a\x1f"
                 "b",
                 "", 64, ""},
        NameCase{".x", "", 64, ""}, NameCase{"...", "", 64, ""}, NameCase{"sub\\..x", "", 64, ""},
        NameCase{"", "", 52, ""},
        // Device words, with their colon only.
        NameCase{"lpt1:", "", 54, ""}, NameCase{"KYBD:", "", 54, ""}, NameCase{"scrn:", "", 54, ""},
        NameCase{"Cons:", "", 54, ""}, NameCase{"lpt2:anything", "", 54, ""},
        NameCase{"lpt3:", "", 54, ""}, NameCase{"pipe:", "", 68, ""},
        NameCase{"com1:9600,n,8,1", "", 68, ""}, NameCase{"com2:", "", 68, ""},
        NameCase{"lpt1", "C:\\LISTS\\LPT1", 0, "/LISTS/LPT1"},
        // Drives: only C exists; a relative name on another drive fails
        // before its characters are looked at.
        NameCase{"d:list.txt", "", 68, ""}, NameCase{"d:a|b", "", 68, ""},
        NameCase{"d:\\list.txt", "", 68, ""}, NameCase{"d:\\a|b", "", 64, ""},
        NameCase{"C:\\LISTS\\list.txt", "C:\\LISTS\\LIST.TXT", 0, "/LISTS/LIST.TXT"},
        // Directories, dots, and climbing.
        NameCase{"\\list.txt", "C:\\LIST.TXT", 0, "/LIST.TXT"},
        NameCase{"/lists/new.lst", "C:\\LISTS\\NEW.LST", 0, "/LISTS/NEW.LST"},
        NameCase{".\\x", "C:\\LISTS\\X", 0, "/LISTS/X"},
        NameCase{"sub\\..\\x", "C:\\LISTS\\X", 0, "/LISTS/X"},
        NameCase{"sub//x", "C:\\LISTS\\SUB\\X", 0, "/LISTS/sub/X"},
        NameCase{"..\\x.lst", "C:\\X.LST", 0, "/X.LST"}, NameCase{"..\\..\\x.lst", "", 64, ""},
        NameCase{"\\..", "", 64, ""}, NameCase{"nodir\\x.lst", "", 76, ""},
        NameCase{"old.lst\\x.lst", "", 76, ""}, NameCase{"sub", "", 75, ""},
        NameCase{"sub\\", "", 75, ""}, NameCase{".", "", 75, ""}, NameCase{"c:", "", 75, ""},
        NameCase{"\\", "", 75, ""},
        // Linux: real names of the working directory are kept as they are,
        // typed names match existing entries whatever their case.
        NameCase{"list.txt", "C:\\home\\user\\LIST.TXT", 0, "/home/user/LIST.TXT", "/home/user"},
        NameCase{"\\HOME\\USER\\notes", "C:\\HOME\\USER\\NOTES", 0, "/home/user/NOTES"},
        NameCase{"old.lst", "C:\\LISTS\\OLD.LST", 0, "/LISTS/Old.Lst"},
        NameCase{"\\twins\\list.txt", "C:\\TWINS\\LIST.TXT", 0, "/twins/List.txt"},
        NameCase{"\\dev\\null", "C:\\DEV\\NULL", 0, "/dev/null"},
        NameCase{"\\dev\\sda", "", 75, ""}, NameCase{"\\run\\control", "", 75, ""},
        // The 129-character limit counts the working directory too.
        NameCase{"abcdefgh.txt", OnDrive(DirectoryOfLength(114) + "/ABCDEFGH.TXT"), 0,
                 DirectoryOfLength(114) + "/ABCDEFGH.TXT", DirectoryOfLength(114)},
        NameCase{"abcdefgh.txt", "", 64, "", DirectoryOfLength(115)},
        NameCase{"abcdefgh.tx", OnDrive(DirectoryOfLength(115) + "/ABCDEFGH.TX"), 0,
                 DirectoryOfLength(115) + "/ABCDEFGH.TX", DirectoryOfLength(115)}));

// Names outside ASCII: typed in code page 437 (é is the byte 0x82), they
// reach the disk in the locale's codeset, and match existing names by the
// code page's capital pairs.
struct EncodedCase {
  const char* what;
  std::string codeset;
  std::vector<std::string> existing;  // files made first; a name ending in / a directory
  std::string entry;
  std::string opened;  // the Linux file that receives the listing
  ErrorNumber error = 0;
};

void PrintTo(const EncodedCase& c, std::ostream* out) { *out << c.what; }

class NamesOutsideAscii : public ::testing::TestWithParam<EncodedCase> {};

TEST_P(NamesOutsideAscii, ReachTheDiskInTheLocalesCodeset) {
  const EncodedCase& c = GetParam();
  FakeHost host;
  host.SetCodeset(c.codeset);
  for (const std::string& name : c.existing) {
    if (name.back() == '/') {
      host.AddDirectory(name);
    } else {
      host.AddFile(name, "old ");
    }
  }
  const std::string before = host.Bytes(c.opened);
  ListFile file(host);
  try {
    file.Open(c.entry);
    EXPECT_EQ(c.error, 0) << "opened";
    file.WriteText("new");
    file.Close();
    EXPECT_EQ(host.Bytes(c.opened), before + "new");
  } catch (const OutputFailure& failure) {
    EXPECT_EQ(failure.number, c.error);
  }
  // Nothing besides what was there and the file the listing went to.
  std::vector<std::string> expected;
  for (const std::string& name : c.existing)
    expected.push_back(name.substr(1, name.find('/', 1) - 1));
  if (c.error == 0) expected.push_back(c.opened.substr(1, c.opened.find('/', 1) - 1));
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  std::vector<std::string> entries = host.Entries("/");
  std::erase(entries, "dev");
  EXPECT_EQ(entries, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codesets, NamesOutsideAscii,
    ::testing::Values(
        EncodedCase{
            "an existing name", "UTF-8", {"/caf\xc3\xa9.lst"}, "caf\x82.lst", "/caf\xc3\xa9.lst"},
        EncodedCase{
            "its capital", "UTF-8", {"/caf\xc3\xa9.lst"}, "CAF\x90.LST", "/caf\xc3\xa9.lst"},
        EncodedCase{"a directory in other case",
                    "UTF-8",
                    {"/M\xc3\xbcll/"},
                    "m\x81ll\\x.lst",
                    "/M\xc3\xbcll/X.LST"},
        EncodedCase{"a new name keeps its small letters",
                    "UTF-8",
                    {},
                    "\x82t\x82.lst",
                    "/\xc3\xa9T\xc3\xa9.LST"},
        EncodedCase{"an entry that is not UTF-8 is another name",
                    "UTF-8",
                    {"/caf\xe9.lst"},
                    "caf\x82.lst",
                    "/CAF\xc3\xa9.LST"},
        EncodedCase{
            "a Latin-1 locale", "ISO-8859-1", {"/Caf\xe9.lst"}, "caf\x82.lst", "/Caf\xe9.lst"},
        EncodedCase{
            "a letter without a capital", "UTF-8", {"/\xc3\xa1.lst"}, "\xa0.lst", "/\xc3\xa1.lst"},
        EncodedCase{"the C locale cannot hold it", "ANSI_X3.4-1968", {}, "caf\x82.lst", "", 64},
        EncodedCase{"nor a directory's name",
                    "ANSI_X3.4-1968",
                    {"/M\xc3\xbcll/"},
                    "m\x81ll\\x.lst",
                    "",
                    64},
        EncodedCase{
            "ASCII names in the C locale", "ANSI_X3.4-1968", {"/Old.Lst"}, "old.lst", "/Old.Lst"}));

TEST(NameResolvingLimit, CountsDriveColonAndSeparators) {
  auto top = [] { return HostResult<std::string>{"/", 0}; };
  std::string path;
  for (int i = 0; i < 13; ++i) path += "\\aaaaaaaa";
  ResolvedName full = ResolveListFileName(path + "\\bbbbbb.cc", top);
  EXPECT_EQ(full.error, 0);
  EXPECT_EQ(full.fullName.size(), 129U);
  EXPECT_EQ(ResolveListFileName(path + "\\bbbbbb.ccc", top).error, 64);
  // Climbing back below the limit is judged by the final name.
  EXPECT_EQ(ResolveListFileName(path + "\\bbbbbb.ccc\\..\\x", top).error, 0);
}

TEST(NameResolvingWorkingDirectory, IsAskedOnlyForRelativeNames) {
  int asked = 0;
  auto query = [&asked] {
    ++asked;
    return HostResult<std::string>{"", ENOENT};
  };
  EXPECT_EQ(ResolveListFileName("\\x", query).error, 0);
  EXPECT_EQ(asked, 0);
  // A working directory that was removed is a path that is not found.
  EXPECT_EQ(ResolveListFileName("x", query).error, 76);
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace lexiphon
