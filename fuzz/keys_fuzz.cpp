// The key decoder over arbitrary terminal bytes arriving in arbitrary pieces
// at arbitrary times: no input may crash it or make it lose track, and every
// byte fed must be decided once no further byte can come.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/tty/key_decoder.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lexiphon::KeyDecoder decoder;
  double now = 0.0;
  std::size_t at = 0;
  // Each piece: one byte of length (0 to 15) and one of delay, then the bytes.
  while (at + 2 <= size) {
    std::size_t length = data[at] % 16;
    now += data[at + 1] / 1000.0;
    at += 2;
    length = length < size - at ? length : size - at;
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + at), length), now);
    at += length;
    while (auto key = decoder.Next(now)) {
      Check(key->name != lexiphon::KeyName::EndOfInput);
      if (key->name == lexiphon::KeyName::Character) Check(key->modifiers == 0);
    }
    if (auto deadline = decoder.Deadline()) Check(*deadline >= now - 1.0);
  }
  decoder.EndOfBytes();
  while (decoder.Next(now + 10.0)) {
  }
  Check(!decoder.Deadline().has_value());
  return 0;
}
