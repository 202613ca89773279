// Resolving list-file names over arbitrary entries and working directories:
// no entry may crash it, and every name it accepts keeps to the rules that
// make it safe to open (no "..", no separators or wildcards inside a
// component, capitals only in what was typed, at most 129 characters).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/channels/list_file/file_names.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool Forbidden(char c) {
  return static_cast<unsigned char>(c) < 32 ||
         std::string_view("\"+,:;<=>[]|*?\\/").find(c) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte splits the input into the working directory and the entry.
  if (size == 0) return 0;
  std::size_t split = data[0] % size;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  split = split < rest.size() ? split : rest.size();
  std::string directory = "/" + std::string(rest.substr(0, split));
  std::string_view entry = rest.substr(split);

  auto currentDirectory = [&] { return lexiphon::HostResult<std::string>{directory, 0}; };
  lexiphon::ResolvedName resolved = lexiphon::ResolveListFileName(entry, currentDirectory);
  if (resolved.error != 0 || !resolved.deviceWord.empty()) return 0;
  Check(resolved.fullName.size() <= 129);
  Check(resolved.systemParts <= resolved.components.size());
  for (std::size_t i = resolved.systemParts; i < resolved.components.size(); ++i) {
    const std::string& part = resolved.components[i];
    Check(!part.empty());
    Check(part != "." && part != "..");
    std::size_t dot = part.find('.');
    Check(dot == std::string::npos || part.find('.', dot + 1) == std::string::npos);
    Check((dot == std::string::npos ? part.size() : dot) <= 8);
    Check(dot == std::string::npos || part.size() - dot - 1 <= 3);
    for (char c : part) {
      Check(!Forbidden(c));
      Check(!(c >= 'a' && c <= 'z'));
    }
  }
  return 0;
}
