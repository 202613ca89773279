// The value rules of the line entry over arbitrary entries: no entry may
// crash them, and every accepted value must be what the rules can give.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/line_entry.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckValue(std::string_view entry, const std::optional<std::string>& value) {
  const std::size_t start = entry.find_first_not_of(' ');
  const bool quoted = start != std::string_view::npos && entry[start] == '"';
  if (!value) {
    // Only a comma or text behind a closing quote makes a second value.
    Check(start != std::string_view::npos);
    Check(quoted ? entry.find('"', start + 1) != std::string_view::npos
                 : entry.find(',') != std::string_view::npos);
    return;
  }
  // A value is always a piece of the entry as typed.
  Check(entry.find(*value) != std::string_view::npos);
  if (quoted) {
    Check(value->find('"') == std::string::npos);
  } else {
    Check(value->find(',') == std::string::npos);
    Check(value->empty() || (value->front() != ' ' && value->back() != ' '));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Longer entries cannot be typed, but the rules must hold for them too.
  const std::string_view entry(reinterpret_cast<const char*>(data), size);
  CheckValue(entry, lexiphon::EntryValue(entry));
  return 0;
}
