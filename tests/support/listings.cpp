#include "support/listings.h"

#include "words/word_list.h"

namespace lexiphon::testing {
namespace {

constexpr const char* kKeys[10] = {"0", "1", "ABC", "DEF", "GHI", "JKL", "MNO", "PRS", "TUV", "WXY"};

// Header, empty line and the word lines, the last line of words left open.
std::string ListingBody(std::string_view digits) {
  std::string bytes = ExpectedHeader(digits) + "\r\n\r\n";
  int total = ExpectedWordTotal(digits);
  for (int k = 0; k < total; ++k) {
    bytes += ExpectedWord(digits, k) + "     ";
    if (k % 6 == 5) bytes += "\r\n";
  }
  return bytes;
}

}  // namespace

void PrepareNumber(Program& program, std::string_view digits) {
  DialedNumber& number = program.dialedNumber;
  for (int i = 0; i < 7; ++i) {
    number.digitValues[i] = static_cast<std::int16_t>(digits[i] - '0');
    number.digitTexts[i] = std::string(1, digits[i]);
  }
  number.displayText = std::string(digits.substr(0, 3)) + "-" + std::string(digits.substr(3));
  LoadLetterTable(program);
  PlanWords(program);
}

int ExpectedWordTotal(std::string_view digits) {
  int total = 1;
  for (char digit : digits) total *= digit <= '1' ? 1 : 3;
  return total;
}

std::string ExpectedWord(std::string_view digits, int k) {
  std::string word(digits);
  for (int position = 6; position >= 0; --position) {
    int digit = digits[position] - '0';
    if (digit > 1) {
      word[position] = kKeys[digit][k % 3];
      k /= 3;
    }
  }
  return word;
}

std::string ExpectedHeader(std::string_view digits) {
  int total = ExpectedWordTotal(digits);
  std::string number = std::string(digits.substr(0, 3)) + "-" + std::string(digits.substr(3));
  return std::string("Here ") + (total == 1 ? "is" : "are") + " the " + std::to_string(total) +
         (total == 1 ? " word" : " words") + " representing telephone number " + number + ":";
}

std::string ExpectedFileBytes(std::string_view digits) {
  return ListingBody(digits) + "\r\n\r\n\r\n";
}

std::string ExpectedPrinterBytes(std::string_view digits) {
  return ListingBody(digits) + "\f\r\n";
}

}  // namespace lexiphon::testing
