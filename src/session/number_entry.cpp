#include "session/number_entry.h"

#include <cstdint>
#include <string>

#include "program.h"

namespace lexiphon {
namespace {

constexpr int kEntryRow = 10;
// The digit being read stands in column EntryPosition + 37.
constexpr int kColumnOffset = 37;
// EntryPosition of the third digit, after which the hyphen stands, and of
// the fourth digit, the first behind the hyphen.
constexpr std::int16_t kThirdDigit = 3;
constexpr std::int16_t kFourthDigit = 5;
constexpr char kBackspace = 8;

bool IsDigit(const std::string& key) {
  auto code = static_cast<unsigned char>(key[0]);
  return code >= '0' && code <= '9';
}

// Takes back the digit before the one awaited: blanks it and the column to
// its right, where the hyphen stands after the third digit.
void TakeBackDigit(Console& console, int& digitIndex, std::int16_t& entryPosition) {
  --digitIndex;
  entryPosition = entryPosition == kFourthDigit ? kThirdDigit : entryPosition - 1;
  console.MoveCursor(kEntryRow, entryPosition + kColumnOffset);
  console.WriteLine("  ");
}

void AcceptDigit(Program& program, int digitIndex, std::int16_t& entryPosition,
                 const std::string& key) {
  DialedNumber& number = program.dialedNumber;
  number.digitTexts[digitIndex - 1] = key;
  number.digitValues[digitIndex - 1] = static_cast<std::int16_t>(key[0] - '0');
  Console& console = program.console;
  console.MoveCursor(kEntryRow, entryPosition + kColumnOffset);
  console.WriteText(key);
  if (entryPosition == kThirdDigit) {
    console.WriteLine("-");
    entryPosition = kThirdDigit + 1;
  }
}

// Reads keys until digit digitIndex is accepted; a Backspace on the way
// steps digitIndex back and reads the earlier digit instead.
void ReadDigit(Program& program, int& digitIndex, std::int16_t& entryPosition) {
  for (;;) {
    std::string key = program.console.ReadKey();
    if (key[0] == kBackspace && digitIndex >= 2) {
      TakeBackDigit(program.console, digitIndex, entryPosition);
    } else if (IsDigit(key)) {
      AcceptDigit(program, digitIndex, entryPosition, key);
      return;
    }
  }
}

void BuildDisplayText(DialedNumber& number) {
  number.displayText.clear();
  for (int position = 0; position < 7; ++position) {
    if (position == 3) number.displayText += '-';
    number.displayText += number.digitTexts[position];
  }
}

}  // namespace

void EnterPhoneNumber(Program& program) {
  program.dialedNumber.displayText.clear();
  std::int16_t entryPosition = 0;
  program.console.MoveCursor(kEntryRow, 3);
  program.console.WriteLine("Please type in the phone number:");
  for (int digitIndex = 1; digitIndex <= 7; ++digitIndex) {
    ++entryPosition;
    ReadDigit(program, digitIndex, entryPosition);
  }
  BuildDisplayText(program.dialedNumber);
}

}  // namespace lexiphon
