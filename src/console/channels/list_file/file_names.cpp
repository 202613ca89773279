/*
 * Turns a typed name into a file on Linux in two stages that share a ResolvedName.
 * ResolveListFileName works on the text, asks for the working directory only when the name does
 * not start at the top, and reports trouble in the error field. LocateListFile then walks the
 * components from the root, reading directories to match typed names, and reports trouble by
 * throwing. The split at systemParts links the stages: components before it are used as they are,
 * later ones are matched.
 */
#include "console/channels/list_file/file_names.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "console/channels/errno_map.h"
#include "console/channels/fail.h"
#include "console/channels/list_file/name_encoding.h"
#include "console/channels/path_parts.h"
#include "console/letter_case.h"

namespace lexiphon {
namespace {

constexpr std::size_t kFullNameLimit = 129;
constexpr std::size_t kNamePartLimit = 8;
constexpr std::size_t kExtensionLimit = 3;

constexpr std::array<std::string_view, 9> kDeviceWords = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                          "LPT1", "LPT2", "LPT3", "PIPE"};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The unsigned code keeps bytes from 128 up out of the control-character range. "*" and "?" pass
// here; ResolveListFileName refuses them.
bool IsForbidden(char c) {
  auto code = static_cast<unsigned char>(c);
  return code < 32 || c == '"' || std::string_view("+,:;<=>[]|").find(c) != std::string_view::npos;
}

// Only a word with its colon counts, and what follows the colon is ignored: "lpt1:x" gives "LPT1",
// while "LPT1" is an ordinary file name.
std::string DeviceWord(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return {};
  std::string word = UpperCase(name.substr(0, 4));
  for (std::string_view device : kDeviceWords) {
    if (word == device) return word;
  }
  return {};
}

// One component as typed, already in capitals and free of forbidden
// characters, cut to eight plus three. Fails with 64 on a second dot.
ErrorNumber ShortenComponent(std::string_view typed, std::string& component) {
  component.clear();
  std::size_t nameLength = 0;
  std::size_t extensionLength = 0;
  bool inExtension = false;
  for (char c : typed) {
    if (c == '.') {
      if (inExtension) return errors::kBadFileName;
      inExtension = true;
      component += c;
    } else if (!inExtension && nameLength == kNamePartLimit) {
      // A ninth character without a dot starts the extension: "LISTINGFILE" becomes
      // "LISTINGF.ILE". A dot typed after that counts as the second one and fails.
      inExtension = true;
      component += '.';
      component += c;
      extensionLength = 1;
    } else if (!inExtension) {
      component += c;
      ++nameLength;
    } else if (extensionLength < kExtensionLimit) {
      // Further characters are dropped without an error: "LIST.TEXT" becomes "LIST.TEX".
      component += c;
      ++extensionLength;
    }
  }
  // "LIST." is the name LIST without an extension.
  if (!component.empty() && component.back() == '.') component.pop_back();
  return 0;
}

// Uses the components as a stack: names push, ".." pops. After an error the result is half
// changed, so the caller replaces it through Failed.
class Resolver {
 public:
  explicit Resolver(ResolvedName& result) : result_(result) {}

  ErrorNumber TakeComponent(std::string_view typed) {
    if (typed.empty()) return 0;  // two separators in a row, or one at the end
    if (typed == ".") {
      result_.namesDirectory = true;
      return 0;
    }
    if (typed == "..") {
      if (result_.components.empty()) return errors::kBadFileName;
      result_.components.pop_back();
      // From /home/ann, "..\bob" leaves one system part, and BOB at index 1 counts as typed. With
      // the count still at 2, BOB would never be matched against the directory's entries.
      result_.systemParts = std::min(result_.systemParts, result_.components.size());
      result_.namesDirectory = true;
      return 0;
    }
    if (typed.front() == '.') return errors::kBadFileName;
    std::string component;
    if (ErrorNumber error = ShortenComponent(typed, component); error != 0) return error;
    result_.components.push_back(std::move(component));
    result_.namesDirectory = false;
    return 0;
  }

  ErrorNumber TakePath(std::string_view rest) {
    std::string typed;
    for (char c : rest) {
      if (IsSeparator(c)) {
        if (ErrorNumber error = TakeComponent(UpperCase(typed)); error != 0) return error;
        typed.clear();
        // Holds only if no further name follows: "A\" stays a directory, while in "A\B" taking B
        // clears the flag.
        result_.namesDirectory = true;
        continue;
      }
      if (IsForbidden(c)) return errors::kBadFileName;
      typed += c;
    }
    return TakeComponent(UpperCase(typed));
  }

 private:
  ResolvedName& result_;
};

std::string FullName(const ResolvedName& resolved) {
  // The braces make a string of these two characters; parentheses would select the constructor
  // taking a count and a character.
  std::string full{resolved.drive, ':'};
  if (resolved.components.empty()) full += '\\';
  for (const std::string& component : resolved.components) {
    full += '\\';
    full += component;
  }
  return full;
}

ResolvedName Failed(ErrorNumber error) {
  ResolvedName result;
  result.error = error;
  return result;
}

// The entry of the directory that the typed name stands for, in the
// system's codeset.
std::string MatchEntry(const std::string& directory, const std::string& typed, Host& host,
                       const std::string& codeset) {
  std::optional<std::string> wanted = SystemName(typed, codeset);
  if (!wanted) Fail(errors::kBadFileName);
  HostResult<std::vector<std::string>> listing = host.ListDirectory(directory);
  if (!listing.Ok()) {
    // A directory that may be searched but not read can still hold the
    // name exactly as typed; a missing one shows when it is opened.
    if (listing.error == EACCES || listing.error == EPERM || listing.error == ENOENT ||
        listing.error == ENOTDIR) {
      return *wanted;
    }
    Fail(OpeningError(listing.error));
  }
  std::vector<std::string>& entries = listing.value;
  // The exact name wins before any sorting, so LIST.TXT is preferred to List.txt when both exist.
  if (std::find(entries.begin(), entries.end(), *wanted) != entries.end()) return *wanted;
  // Of several that differ only in case, the first in byte order, so that
  // the choice does not depend on the order of the directory.
  std::sort(entries.begin(), entries.end());
  for (const std::string& entry : entries) {
    std::optional<std::string> name = ProgramName(entry, codeset);
    // An entry without a program name is skipped.
    if (name && SameIgnoringCase(*name, typed)) return entry;
  }
  return *wanted;
}

}  // namespace

ResolvedName ResolveListFileName(std::string_view name,
                                 const CurrentDirectoryQuery& currentDirectory) {
  if (name.empty()) return Failed(errors::kBadFileNameOrNumber);
  ResolvedName result;
  // Device words come before the drive test and return without components, so such a result must
  // not reach LocateListFile.
  result.deviceWord = DeviceWord(name);
  if (!result.deviceWord.empty()) {
    result.fullName = result.deviceWord + ":";
    return result;
  }
  std::string_view rest = name;
  if (name.size() >= 2 && name[1] == ':') {
    result.drive = UpperCase(name.substr(0, 1)).front();
    rest = name.substr(2);
  }
  bool fromTop = !rest.empty() && IsSeparator(rest.front());
  if (!fromTop) {
    // Another drive has no current directory here. "D:\X" still resolves, and ListFile::Open
    // refuses its drive afterwards.
    if (result.drive != 'C') return Failed(errors::kDeviceUnavailable);
    HostResult<std::string> directory = currentDirectory();
    if (!directory.Ok()) return Failed(OpeningError(directory.error));
    result.components = PathParts(directory.value);
    result.systemParts = result.components.size();
    // "C:" alone stands for the working directory; a typed name clears the flag.
    result.namesDirectory = true;
  }
  if (ErrorNumber error = Resolver(result).TakePath(rest); error != 0) return Failed(error);
  result.fullName = FullName(result);
  // The length includes the working directory's parts, so a short typed name can fail in a deep
  // directory.
  if (result.fullName.size() > kFullNameLimit) return Failed(errors::kBadFileName);
  // Searches only the typed part, so a working directory whose own name holds "*" is accepted.
  if (rest.find_first_of("*?") != std::string_view::npos) return Failed(errors::kBadFileName);
  if (result.components.empty()) result.namesDirectory = true;
  return result;
}

SystemPath LocateListFile(const ResolvedName& resolved, Host& host) {
  std::string directory = "/";
  auto descend = [&directory](const std::string& entry) {
    if (directory != "/") directory += '/';
    directory += entry;
  };
  const std::string codeset = host.NameCodeset();
  // Needs at least one component, or the subtraction wraps around. ListFile::Open ensures this by
  // refusing device words and names with namesDirectory set, which also means that the last
  // component was typed.
  const std::size_t last = resolved.components.size() - 1;
  for (std::size_t i = 0; i < last; ++i) {
    const std::string& component = resolved.components[i];
    descend(i < resolved.systemParts ? component : MatchEntry(directory, component, host, codeset));
  }
  return SystemPath{directory, MatchEntry(directory, resolved.components[last], host, codeset)};
}

}  // namespace lexiphon
