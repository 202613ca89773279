// The 80 by 25 text screen as a pure model: cells with colours, the cursor
// (with its column 81 past the end of a row), the fit rule, the line end with
// the scroll of rows 1 to 24, tabs and clearing. Knows nothing of terminals.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lexiphon {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
// Rows 1 to 24 scroll; row 25 only ever changes by a clear.
constexpr int kTextAreaRows = 24;

struct Colours {
  std::uint8_t foreground;
  std::uint8_t background;
  friend bool operator==(Colours, Colours) = default;
};

constexpr Colours NormalColours{7, 0};
constexpr Colours ReverseColours{0, 7};

struct Cell {
  std::uint8_t character = ' ';  // a code page 437 byte
  Colours colours = NormalColours;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  void ClearScreen();
  void MoveCursor(int row, int column);
  void MoveToColumn(int column);
  void SetColours(Colours colours) { colours_ = colours; }
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text);
  void TabToColumn(int column);
  void LineEnd();
  // Writes one character at the cursor without the fit rule; the line entry
  // places its echo this way.
  void PutCharacter(std::uint8_t character);

  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  int Row() const { return row_; }
  int Column() const { return column_; }
  Colours CurrentColours() const { return colours_; }
  // The 80 characters of a row, for tests and diagnostics.
  std::string RowText(int row) const;

 private:
  static int Index(int row, int column) { return (row - 1) * kScreenColumns + (column - 1); }
  void ScrollTextArea();

  std::array<Cell, kScreenRows * kScreenColumns> cells_{};
  int row_ = 1;
  int column_ = 1;  // 81 means past the end of the row
  Colours colours_ = NormalColours;
};

// The text form of a number: sign place, digits, one trailing blank.
std::string FormatNumber(std::int16_t number);

}  // namespace lexiphon
