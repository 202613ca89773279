#include "session/number_entry.h"

#include <string_view>

#include "console/key.h"
#include "program.h"

namespace lexiphon {
namespace {

constexpr int kEntryRow = 10;
constexpr int kDigits = 7;
// The digit at EntryPosition p stands in column p + 37.
constexpr int kColumnOffset = 37;
// The hyphen stands right behind the third digit.
constexpr int kThirdDigit = 3;

// Where digit i stands on the row: at i for the first three, one further on
// from the fourth, behind the hyphen.
int EntryPosition(int digitIndex) {
  return digitIndex <= kThirdDigit ? digitIndex : digitIndex + 1;
}

void MoveToDigit(Console& console, int digitIndex) {
  console.MoveCursor(kEntryRow, EntryPosition(digitIndex) + kColumnOffset);
}

bool IsDigit(char key) { return key >= '0' && key <= '9'; }

// Takes back digit i: blanks it and the column to its right, where the
// hyphen stands behind the third digit.
void TakeBackDigit(Console& console, int digitIndex) {
  MoveToDigit(console, digitIndex);
  console.WriteLine("  ");
}

void AcceptDigit(Program& program, int digitIndex, char key) {
  DialedNumber& number = program.dialedNumber;
  number.digitTexts[digitIndex - 1] = key;
  number.digitValues[digitIndex - 1] = key - '0';
  Console& console = program.console;
  MoveToDigit(console, digitIndex);
  console.WriteText(std::string_view(&key, 1));
  if (digitIndex == kThirdDigit) console.WriteLine("-");
}

// Reads one key while digit i is awaited and returns the digit awaited next:
// i + 1 when the key is accepted as digit i, i - 1 when Backspace takes back
// the digit before it, and i again for a key that means nothing here.
int ReadDigitKey(Program& program, int digitIndex) {
  const char key = program.console.ReadKey();
  if (key == keys::kBackspace && digitIndex >= 2) {
    TakeBackDigit(program.console, digitIndex - 1);
    return digitIndex - 1;
  }
  if (!IsDigit(key)) return digitIndex;
  AcceptDigit(program, digitIndex, key);
  return digitIndex + 1;
}

void BuildDisplayText(DialedNumber& number) {
  number.displayText.clear();
  for (int position = 0; position < kDigits; ++position) {
    if (position == kThirdDigit) number.displayText += '-';
    number.displayText += number.digitTexts[position];
  }
}

}  // namespace

void EnterPhoneNumber(Program& program) {
  program.dialedNumber.displayText.clear();
  program.console.MoveCursor(kEntryRow, 3);
  program.console.WriteLine("Please type in the phone number:");
  int digitIndex = 1;
  while (digitIndex <= kDigits) digitIndex = ReadDigitKey(program, digitIndex);
  BuildDisplayText(program.dialedNumber);
}

}  // namespace lexiphon
