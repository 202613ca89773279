/*
 * Works out from the digits alone what a listing must contain, down to the bytes of a file or
 * printout. ExpectedWordTotal and ExpectedWord count and spell the words, ExpectedOperations cuts
 * header and words into single output operations, and ListingBytes joins those into one string.
 * Only PrepareNumber touches a Program, and it uses none of the others.
 */
#include "support/listings.h"

#include "listings/word_list.h"

namespace lexiphon::testing {
namespace {

// Indexed by the digit's value. The entries for 0 and 1 hold a single character, so ExpectedWord
// must not pick a letter from them and leaves those digits as they are.
constexpr const char* kKeys[10] = {"0",   "1",   "ABC", "DEF", "GHI",
                                   "JKL", "MNO", "PRS", "TUV", "WXY"};

}  // namespace

void PrepareNumber(Program& program, std::string_view digits) {
  DialedNumber& number = program.dialedNumber;
  for (int i = 0; i < 7; ++i) {
    number.digitValues[i] = digits[i] - '0';
    number.digitTexts[i] = std::string(1, digits[i]);
  }
  number.displayText = std::string(digits.substr(0, 3)) + "-" + std::string(digits.substr(3));
  LoadLetterTable(program);
  PlanWords(program);
}

int ExpectedWordTotal(std::string_view digits) {
  int total = 1;
  // 2345678 gives 3^7 = 2187 words, 2105678 only 3^5 = 243.
  for (char digit : digits) total *= digit <= '1' ? 1 : 3;
  return total;
}

std::string ExpectedWord(std::string_view digits, int k) {
  std::string word(digits);
  // Reads k in base 3, lowest place last; a 0 or 1 uses up no place. For 2345678 and k = 5,
  // position 6 takes 5 % 3 = 2 (V), position 5 takes 1 (R) and the rest take 0: ADGJMRV.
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

std::vector<ListingOperation> ExpectedOperations(std::string_view digits, ListingEnd end,
                                                 int words) {
  const std::string header = ExpectedHeader(digits);
  const std::size_t split = header.find("number ");
  std::vector<ListingOperation> operations;
  operations.push_back({{header.substr(0, split), false}});
  operations.push_back({{header.substr(split), true}});
  operations.push_back({{"", true}});
  const int total = words < 0 ? ExpectedWordTotal(digits) : words;
  for (int k = 0; k < total; ++k) {
    const std::string word = ExpectedWord(digits, k);
    operations.push_back({{word.substr(0, 4), false}});
    operations.push_back({{word.substr(4) + "     ", false}});
    // With 2187 words the last row holds three and stays open here; the first line end after the
    // loop closes it.
    if ((k + 1) % 6 == 0) operations.push_back({{"", true}});
  }
  if (end == ListingEnd::Printer) {
    operations.push_back({{"\f", true}});
  } else {
    for (int i = 0; i < 3; ++i) operations.push_back({{"", true}});
  }
  return operations;
}

std::string ListingBytes(const std::vector<ListingOperation>& operations) {
  std::string bytes;
  for (const ListingOperation& operation : operations) {
    for (const ListingPiece& piece : operation) {
      bytes += piece.text;
      if (piece.lineEnd) bytes += "\r\n";
    }
  }
  return bytes;
}

std::string ExpectedFileBytes(std::string_view digits) {
  return ListingBytes(ExpectedOperations(digits, ListingEnd::File));
}

std::string ExpectedPrinterBytes(std::string_view digits) {
  return ListingBytes(ExpectedOperations(digits, ListingEnd::Printer));
}

}  // namespace lexiphon::testing
