// The output operations of a file listing, as the list file receives them:
// the header in two parts, the empty line, four and then three letters and
// five blanks of every word, a line end after every sixth word, and the
// three closing line ends. The words are those of 234-5678 in dial order.
#pragma once

#include <string>
#include <vector>

namespace lexiphon::testing {

struct ListingPiece {
  std::string text;
  bool lineEnd = false;
};
using ListingOperation = std::vector<ListingPiece>;

inline std::vector<ListingOperation> ListingOperations(int wordTotal) {
  static const char* const kLetters[] = {"ABC", "DEF", "GHI", "JKL", "MNO", "PRS", "TUV", "WXY"};
  std::vector<ListingOperation> operations;
  operations.push_back({{"Here are the " + std::to_string(wordTotal) + " words representing telephone ", false}});
  operations.push_back({{"number 234-5678:", true}});
  operations.push_back({{"", true}});
  for (int word = 0; word < wordTotal; ++word) {
    std::string letters(7, ' ');
    for (int position = 6, rest = word; position >= 0; --position, rest /= 3) {
      letters[static_cast<std::size_t>(position)] = kLetters[position][rest % 3];
    }
    operations.push_back({{letters.substr(0, 4), false}});
    operations.push_back({{letters.substr(4) + "     ", false}});
    if ((word + 1) % 6 == 0) operations.push_back({{"", true}});
  }
  for (int end = 0; end < 3; ++end) operations.push_back({{"", true}});
  return operations;
}

inline std::string ListingBytes(const std::vector<ListingOperation>& operations) {
  std::string bytes;
  for (const ListingOperation& operation : operations) {
    for (const ListingPiece& piece : operation) {
      bytes += piece.text;
      if (piece.lineEnd) bytes += "\r\n";
    }
  }
  return bytes;
}

}  // namespace lexiphon::testing
