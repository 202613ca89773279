/*
 * Builds made-up listing rows from arithmetic alone and stacks 22 of them, with a prompt below,
 * into a screen.
 */
#include "support/screens.h"

namespace lexiphon::testing {

std::string ListingLine(int line) {
  std::string text;
  for (int word = 0; word < 6; ++word) {
    int index = line * 6 + word;
    for (int letter = 6; letter >= 0; --letter) {
      int power = 1;
      for (int k = 0; k < letter; ++k) power *= 3;
      // Column c draws from its own three letters, starting at A + 3c: index 6 is 20 in base 3,
      // giving ADGJMRS.
      text.push_back(static_cast<char>('A' + 3 * (6 - letter) + (index / power) % 3));
    }
    text += "     ";
  }
  return text;
}

Screen ListingWindow(int first) {
  Screen screen;
  for (int row = 1; row <= 22; ++row) {
    screen.MoveCursor(row, 1);
    screen.WriteText(ListingLine(first + row - 1));
  }
  screen.MoveCursor(23, 3);
  screen.WriteText("-- Press a key to continue --");
  return screen;
}

}  // namespace lexiphon::testing
