// One key press as the keyboard delivers it, before ReadKey or the line entry
// decide what it means; and the characters of the keys that the screens ask
// for by name.
#pragma once

#include <cstdint>

namespace lexiphon {

enum class KeyName : std::uint8_t {
  Character,  // a key that produces a character: code holds its byte
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Function,  // F1 to F12: code holds 1 to 12
  ShiftTab,
  Unnamed,     // a key with no character that no other name covers (Alt+key, ...)
  EndOfInput,  // the keyboard input has ended: no key can ever come
};

enum KeyModifier : std::uint8_t {
  kShift = 1,
  kAlt = 2,
  kCtrl = 4,
};

struct Key {
  KeyName name = KeyName::Character;
  std::uint8_t code = 0;
  std::uint8_t modifiers = 0;  // KeyModifier bits, for keys without a character

  static constexpr Key Char(std::uint8_t c) { return Key{KeyName::Character, c, 0}; }
  static constexpr Key Named(KeyName n, std::uint8_t mods = 0) { return Key{n, 0, mods}; }
  friend bool operator==(const Key&, const Key&) = default;
};

// What ReadKey gives for the keys that the screens ask for by name.
namespace keys {
inline constexpr char kNul = '\0';  // every key that produces no character
inline constexpr char kBackspace = '\b';
inline constexpr char kEnter = '\r';
inline constexpr char kEsc = '\x1b';
}  // namespace keys

}  // namespace lexiphon
