#include "console/tty/key_sequences.h"

#include <array>
#include <charconv>

#include "console/cp437.h"

namespace lexiphon {
namespace {

constexpr char kEscape = 27;

// Up to three numeric parameters; an empty one reads as 0. Kitty's
// sub-parameters (after a colon) are ignored.
struct Parameters {
  std::array<int, 3> values{};
  int count = 0;
};

Parameters ParseParameters(std::string_view text) {
  Parameters result;
  while (result.count < static_cast<int>(result.values.size())) {
    std::size_t end = text.find(';');
    std::string_view field = text.substr(0, end);
    field = field.substr(0, field.find(':'));
    int value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    result.values[result.count++] = value;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return result;
}

// The xterm modifier parameter is 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8,
// which is taken as Alt).
std::uint8_t ModifierBits(int parameter) {
  if (parameter < 2) return 0;
  int bits = parameter - 1;
  std::uint8_t modifiers = bits & (kShift | kAlt | kCtrl);
  if (bits & 8) modifiers |= kAlt;
  return modifiers;
}

std::optional<Key> ArrowOrEditingKey(char final, std::uint8_t modifiers) {
  switch (final) {
    case 'A':
      return Key::Named(KeyName::Up, modifiers);
    case 'B':
      return Key::Named(KeyName::Down, modifiers);
    case 'C':
      return Key::Named(KeyName::Right, modifiers);
    case 'D':
      return Key::Named(KeyName::Left, modifiers);
    case 'H':
      return Key::Named(KeyName::Home, modifiers);
    case 'F':
      return Key::Named(KeyName::End, modifiers);
    default:
      return std::nullopt;
  }
}

Key FunctionKey(int number, std::uint8_t modifiers) {
  return Key{KeyName::Function, static_cast<std::uint8_t>(number), modifiers};
}

// The finals that CSI and SS3 share: P to S are F1 to F4, and rxvt's a to d
// are the arrows with a modifier that depends on the introducer.
std::optional<Key> FunctionOrRxvtArrow(char final, std::uint8_t modifiers,
                                       std::uint8_t arrowModifier) {
  switch (final) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(final - 'P' + 1, modifiers);
    case 'a':
      return Key::Named(KeyName::Up, arrowModifier);
    case 'b':
      return Key::Named(KeyName::Down, arrowModifier);
    case 'c':
      return Key::Named(KeyName::Right, arrowModifier);
    case 'd':
      return Key::Named(KeyName::Left, arrowModifier);
    default:
      return std::nullopt;
  }
}

// The number before ~ (or rxvt's ^ $ @) as VT220, xterm, rxvt and the Linux
// console use it.
Key TildeKey(int number, std::uint8_t modifiers) {
  switch (number) {
    case 1:  // Find on the VT220; Home everywhere else
    case 7:  // rxvt
      return Key::Named(KeyName::Home, modifiers);
    case 2:
      return Key::Named(KeyName::Insert, modifiers);
    case 3:
      return Key::Named(KeyName::Delete, modifiers);
    case 4:  // Select on the VT220; End everywhere else
    case 8:  // rxvt
      return Key::Named(KeyName::End, modifiers);
    case 5:
      return Key::Named(KeyName::PageUp, modifiers);
    case 6:
      return Key::Named(KeyName::PageDown, modifiers);
    default:
      break;
  }
  if (number >= 11 && number <= 15) return FunctionKey(number - 10, modifiers);
  if (number >= 17 && number <= 21) return FunctionKey(number - 11, modifiers);
  if (number == 23 || number == 24) return FunctionKey(number - 12, modifiers);
  return Key::Named(KeyName::Unnamed, modifiers);
}

// st without keypad transmit mode sends its editing keys as the editing
// functions they would invoke on a terminal: CSI P (delete character) is
// Delete, CSI 4 h (insert mode) Insert, CSI H Home and CSI 4 ~ End as
// elsewhere; the modified forms are its own. With parameters CSI P stays F1.
struct StKey {
  std::string_view parameters;
  char final;
  Key key;
};
constexpr StKey kStKeys[] = {
    {"", 'P', Key::Named(KeyName::Delete)},
    {"4", 'h', Key::Named(KeyName::Insert)},
    {"4", 'l', Key::Named(KeyName::Insert, kShift)},
    {"", 'L', Key::Named(KeyName::Insert, kCtrl)},
    {"", 'M', Key::Named(KeyName::Delete, kCtrl)},
    {"2", 'K', Key::Named(KeyName::Delete, kShift)},
    {"2", 'J', Key::Named(KeyName::Home, kShift)},
    {"", 'J', Key::Named(KeyName::End, kCtrl)},
    {"", 'K', Key::Named(KeyName::End, kShift)},
};

std::optional<Key> StEditingKey(std::string_view parameters, char final) {
  for (const StKey& st : kStKeys) {
    if (st.parameters == parameters && st.final == final) return st.key;
  }
  return std::nullopt;
}

bool IsPrivateMarker(char c) { return c == '<' || c == '=' || c == '>' || c == '?'; }

std::optional<Key> KeypadCharacter(char final) {
  // Application keypad mode: SS3 j to y for * + , - . / and the digits.
  static constexpr std::string_view kKeypad = "*+,-./0123456789";
  if (final >= 'j' && final <= 'y')
    return Key::Char(static_cast<std::uint8_t>(kKeypad[final - 'j']));
  if (final == 'X') return Key::Char('=');
  if (final == 'M') return Key::Char('\r');
  return std::nullopt;
}

}  // namespace

std::optional<Key> CodePointKey(char32_t code, std::uint8_t modifiers) {
  bool ctrl = (modifiers & kCtrl) != 0;
  bool alt = (modifiers & kAlt) != 0;
  if (alt) return Key::Named(KeyName::Unnamed, modifiers);
  if (ctrl) {
    if ((code >= '@' && code <= '_') || (code >= 'a' && code <= 'z')) {
      return Key::Char(static_cast<std::uint8_t>(code & 0x1F));
    }
    return Key::Named(KeyName::Unnamed, modifiers);
  }
  if (code == '\t' && (modifiers & kShift)) return Key::Named(KeyName::ShiftTab);
  switch (code) {
    case '\r':
    case '\t':
    case kEscape:
      return Key::Char(static_cast<std::uint8_t>(code));
    case 8:
    case 127:
      return Key::Char(8);
    default:
      break;
  }
  std::optional<std::uint8_t> byte = UnicodeToCp437(code);
  if (!byte) return std::nullopt;
  return Key::Char(*byte);
}

std::optional<Key> CsiKey(std::string_view parameters, char final) {
  if (!parameters.empty() && IsPrivateMarker(parameters.front())) return std::nullopt;
  if (auto key = StEditingKey(parameters, final)) return key;
  Parameters p = ParseParameters(parameters);
  std::uint8_t modifiers = ModifierBits(p.values[1]);
  if (auto key = ArrowOrEditingKey(final, modifiers)) return key;
  // rxvt sends Shift with the arrows as CSI a to d.
  if (auto key = FunctionOrRxvtArrow(final, modifiers, kShift)) return key;
  switch (final) {
    case 'Z':
      return Key::Named(KeyName::ShiftTab);
    case '~':
      if (p.values[0] == 27 && p.count == 3) {  // xterm's modifyOtherKeys
        return CodePointKey(static_cast<char32_t>(p.values[2]), ModifierBits(p.values[1]));
      }
      return TildeKey(p.values[0], modifiers);
    case '^':  // rxvt: Ctrl
      return TildeKey(p.values[0], kCtrl);
    case '$':  // rxvt: Shift
      return TildeKey(p.values[0], kShift);
    case '@':  // rxvt: Ctrl and Shift
      return TildeKey(p.values[0], kCtrl | kShift);
    case 'u':  // kitty's keyboard protocol
      return CodePointKey(static_cast<char32_t>(p.values[0]), modifiers);
    case 'I':  // focus in and out: no key was pressed
    case 'O':
      if (parameters.empty()) return std::nullopt;
      break;
    default:
      break;
  }
  return Key::Named(KeyName::Unnamed, modifiers);
}

std::optional<Key> Ss3Key(std::string_view parameters, char final) {
  Parameters p = ParseParameters(parameters);
  // Old xterms put the modifier parameter alone in front of the final byte.
  std::uint8_t modifiers = ModifierBits(p.count > 1 ? p.values[1] : p.values[0]);
  if (auto key = ArrowOrEditingKey(final, modifiers)) return key;
  // rxvt sends Ctrl with the arrows as SS3 a to d.
  if (auto key = FunctionOrRxvtArrow(final, modifiers, kCtrl)) return key;
  if (auto key = KeypadCharacter(final)) return key;
  return Key::Named(KeyName::Unnamed, modifiers);
}

Key LinuxConsoleKey(char final) {
  if (final >= 'A' && final <= 'E') return FunctionKey(final - 'A' + 1, 0);
  return Key::Named(KeyName::Unnamed);
}

}  // namespace lexiphon
