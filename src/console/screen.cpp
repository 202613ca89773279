/*
 * Applies writes to a grid of cells and a cursor. Text goes through PutCharacter, which wraps by
 * LineEnd, which scrolls from row 24 on. Cells written or blanked take the colours current at that
 * moment.
 */
#include "console/screen.h"

#include <algorithm>
#include <cassert>

namespace lexiphon {

void Screen::ClearScreen() {
  cells_.fill(Cell{' ', colours_});
  row_ = 1;
  column_ = 1;
}

void Screen::MoveCursor(int row, int column) {
  assert(row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns);
  row_ = row;
  column_ = column;
}

void Screen::MoveToColumn(int column) {
  assert(column >= 1 && column <= kScreenColumns);
  column_ = column;
}

void Screen::ScrollTextArea() {
  auto first = cells_.begin();
  auto lastRow = first + (kTextAreaRows - 1) * kScreenColumns;
  // Front-to-back copying suits this overlap, because the destination starts before the source.
  std::copy(first + kScreenColumns, lastRow + kScreenColumns, first);
  std::fill(lastRow, lastRow + kScreenColumns, Cell{' ', colours_});
}

void Screen::LineEnd() {
  // Row 25 never scrolls and no line end reaches it: a line end there
  // behaves as on row 24.
  if (row_ >= kTextAreaRows) {
    ScrollTextArea();
    row_ = kTextAreaRows;
  } else {
    ++row_;
  }
  column_ = 1;
}

void Screen::PutCharacter(std::uint8_t character) {
  // Filling column 80 leaves the cursor at 81, and the wrap waits for the next character.
  if (column_ > kScreenColumns) LineEnd();
  cells_[Index(row_, column_)] = Cell{character, colours_};
  ++column_;
}

void Screen::WriteText(std::string_view text) {
  int free = kScreenColumns + 1 - column_;
  // At column 71, 10 characters fit, while 11 start on a new row.
  if (static_cast<int>(text.size()) > free && column_ != 1) LineEnd();
  for (char c : text) PutCharacter(static_cast<std::uint8_t>(c));
}

void Screen::WriteLine(std::string_view text) {
  WriteText(text);
  LineEnd();
}

void Screen::TabToColumn(int column) {
  // Targets wrap at 80: 85 becomes 5, and 0 or less becomes 1.
  int target = (std::max(column, 1) - 1) % kScreenColumns + 1;
  if (column_ > target) LineEnd();
  while (column_ < target) PutCharacter(' ');
}

std::string Screen::RowText(int row) const {
  std::string text(kScreenColumns, ' ');
  for (int column = 1; column <= kScreenColumns; ++column) {
    text[column - 1] = static_cast<char>(At(row, column).character);
  }
  return text;
}

std::string FormatNumber(std::int16_t number) {
  // An int holds 32768, so even -32768 negates without overflow.
  int value = number;
  std::string text = value < 0 ? "-" : " ";
  text += std::to_string(value < 0 ? -value : value);
  text += ' ';
  return text;
}

}  // namespace lexiphon
