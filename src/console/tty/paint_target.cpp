#include "console/tty/paint_target.h"

#include <algorithm>

namespace lexiphon {
const PaintTarget::GlyphTable& PaintTarget::Table(Charset charset) {
  auto make = [](Charset c) {
    GlyphTable table;
    for (int byte = 0; byte < 256; ++byte) {
      table.glyphs[byte] = lexiphon::Glyph(static_cast<std::uint8_t>(byte), c);
      int key = 0;
      while (table.glyphs[key] != table.glyphs[byte]) ++key;
      table.keys[byte] = static_cast<std::uint8_t>(key);
    }
    return table;
  };
  static const GlyphTable utf8 = make(Charset::Utf8);
  static const GlyphTable ascii = make(Charset::Ascii);
  return charset == Charset::Utf8 ? utf8 : ascii;
}

namespace {

template <std::size_t N>
std::vector<std::int8_t> InOrder(const std::array<int, N>& first) {
  std::vector<std::int8_t> colours;
  for (std::size_t colour = 0; colour < N; ++colour) {
    if (first[colour] < kScreenRows * kScreenColumns) {
      colours.push_back(static_cast<std::int8_t>(colour));
    }
  }
  std::sort(colours.begin(), colours.end(), [&](std::int8_t a, std::int8_t b) {
    return first[static_cast<std::size_t>(a)] < first[static_cast<std::size_t>(b)];
  });
  return colours;
}

}  // namespace

std::vector<std::int8_t> PaintTarget::Foregrounds() const { return InOrder(firstForeground_); }
std::vector<std::int8_t> PaintTarget::Backgrounds() const { return InOrder(firstBackground_); }

PaintTarget::PaintTarget(const Screen& screen, int rows, Charset charset,
                         std::optional<CursorSpot> cursor)
    : screen_(screen), rows_(rows), table_(Table(charset)) {
  firstForeground_.fill(kScreenRows * kScreenColumns);
  firstBackground_.fill(kScreenRows * kScreenColumns);
  const std::uint8_t spaceKey = table_.keys[' '];
  for (int row = 1; row <= rows_; ++row) {
    int tail = -1;
    for (int column = kScreenColumns; column >= 1; --column) {
      const int index = Index(row, column);
      const lexiphon::Cell& cell = Cell(row, column);
      const int background = cell.colours.background;
      const std::uint8_t key = table_.keys[cell.character];
      const bool blank =
          key == spaceKey && !(cursor && cursor->row == row && cursor->column == column);
      blank_[index] = blank;
      packed_[index] = Packed(key, cell.colours.foreground, background);
      masks_[index] = blank ? 0xFFFF00U : 0xFFFFFFU;
      tail = blank && (column == kScreenColumns || tail == background) ? background : -1;
      blankTail_[index] = static_cast<std::int8_t>(tail);
      int& foreground = firstForeground_[cell.colours.foreground & 15];
      foreground = std::min(foreground, index);
      int& firstBackground = firstBackground_[static_cast<std::size_t>(background & 7)];
      firstBackground = std::min(firstBackground, index);
      bytes_ += table_.glyphs[cell.character].size();
      if (blank) ++blanksOn_[static_cast<std::size_t>(background & 7)];
    }
  }
  blankBelow_[rows_] = -2;  // nothing below the last row: any background will do
  for (int row = rows_ - 1; row >= 1; --row) {
    int whole = BlankTail(row + 1, 1);
    int below = blankBelow_[row + 1];
    blankBelow_[row] = static_cast<std::int8_t>(below == -2 || below == whole ? whole : -1);
  }
}

bool PaintTarget::Fits(Pen pen, int row, int column) const {
  const lexiphon::Cell& cell = Cell(row, column);
  return pen.background == cell.colours.background &&
         (IsBlank(row, column) || pen.foreground == cell.colours.foreground);
}

std::size_t PaintTarget::RewriteCost(Pen pen, int row, int from, int to) const {
  std::size_t bytes = 0;
  for (int column = from; column < to; ++column) {
    if (!Fits(pen, row, column)) return std::string_view::npos;
    bytes += Glyph(row, column).size();
  }
  return bytes;
}

int PaintTarget::BlankRunEnd(int row, int column) const {
  int background = Cell(row, column).colours.background;
  int end = column;
  while (end <= kScreenColumns && IsBlank(row, end) &&
         Cell(row, end).colours.background == background) {
    ++end;
  }
  return end;
}

int PaintTarget::BlankToEnd(int row, int column) const {
  int tail = BlankTail(row, column);
  int below = blankBelow_[row];
  if (tail < 0) return -1;
  return below == -2 || below == tail ? tail : -1;
}

}  // namespace lexiphon
