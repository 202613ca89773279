/*
 * Builds the message texts for number readings and option values, and parses those option values
 * on the way. The option readers return an empty optional on success and only then write to
 * `into`; otherwise they return the message and leave it as it was. Option values and number texts
 * go through Printable or Shown before they are joined to a message.
 */
#include "engine/messages.h"

#include <charconv>
#include <limits>

#include "engine/shown_text.h"

namespace lexiphon {
namespace {

std::string Quoted(char c) {
  // Unsigned, since a plain char above 127 may be negative and would index kHex out of bounds.
  // 0xC3 gives kHex[12] and kHex[3], so "the byte 0xC3".
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 32 && byte < 127) return std::string("'") + c + "'";
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("the byte 0x") + kHex[byte >> 4] + kHex[byte & 15];
}

}  // namespace

std::string LackingLetterMessage(char letter) {
  return std::string("the classic dial has no ") + letter +
         " (--dial modern has 7 = PQRS and 9 = WXYZ)";
}

std::string NumberFaultMessage(const NumberReading& reading, Dial dial) {
  // On any other dial this fault falls to the default of the switch, which names the letter and
  // its column.
  if (reading.fault == NumberFault::LetterNotOnDial && dial == Dial::Classic) {
    return LackingLetterMessage(reading.letter);
  }
  if (reading.fault == NumberFault::Empty) return "a blank number is no telephone number";
  std::string message = "'" + Shown(reading.number.text) + "' is not a telephone number: ";
  const std::string column = " at column " + std::to_string(reading.column);
  switch (reading.fault) {
    case NumberFault::NoDigit:
      return message + "it has no digit";
    case NumberFault::TooManyPlaces:
      return message + "it has " + std::to_string(reading.places) + " digits, at most " +
             std::to_string(kMostPlaces);
    case NumberFault::LowerCaseLetter:
      return message + "a lower-case letter" + column + " (" + Quoted(reading.letter) +
             "): letters are capitals";
    case NumberFault::NotAllowed:
      return message + Quoted(reading.letter) + column +
             " is no digit, capital letter or separator (blank - . / ( ) +)";
    default:
      return message + Quoted(reading.letter) + column + " is not on the dial";
  }
}

std::string KeepTooLongMessage(int keep, const TelephoneNumber& number) {
  return "--keep " + std::to_string(keep) + " is more than the " +
         std::to_string(number.places.size()) + " digits of '" + Shown(number.text) + "'";
}

std::optional<std::string> ReadCount(std::string_view name, std::string_view value, int least,
                                     int& into) {
  int count = 0;
  const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), count);
  // from_chars stops at the first character it cannot use: "12x" leaves `end` at the x, so it is
  // refused, not read as 12.
  const bool whole = end == value.data() + value.size() && !value.empty();
  // On overflow `end` still stands after the last digit, so the value counts as whole; a negative
  // one gets the general message below.
  if (fault == std::errc::result_out_of_range && whole && value.front() != '-') {
    return std::string(name) + " " + Printable(value) + " is too large (at most " +
           std::to_string(std::numeric_limits<int>::max()) + ")";
  }
  if (fault != std::errc{} || !whole || count < least) {
    return std::string(name) + " takes a number of " + std::to_string(least) + " or more, not '" +
           Printable(value) + "'";
  }
  into = count;
  return {};
}

std::optional<std::string> ReadDial(std::string_view name, std::string_view value, Dial& into) {
  if (value != "classic" && value != "modern") {
    return std::string(name) + " takes classic or modern, not '" + Printable(value) + "'";
  }
  into = value == "modern" ? Dial::Modern : Dial::Classic;
  return {};
}

}  // namespace lexiphon
