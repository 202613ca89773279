#include "console/tty/paint_target.h"

namespace lexiphon {
namespace {

std::array<std::uint8_t, 256> GlyphKeys(Charset charset) {
  std::array<std::uint8_t, 256> keys{};
  for (int byte = 0; byte < 256; ++byte) {
    int key = 0;
    while (Glyph(static_cast<std::uint8_t>(key), charset) !=
           Glyph(static_cast<std::uint8_t>(byte), charset)) {
      ++key;
    }
    keys[byte] = static_cast<std::uint8_t>(key);
  }
  return keys;
}

}  // namespace

PaintTarget::PaintTarget(const Screen& screen, int rows, Charset charset,
                         std::optional<CursorSpot> cursor)
    : screen_(screen), rows_(rows) {
  for (int byte = 0; byte < 256; ++byte) {
    glyphs_[byte] = lexiphon::Glyph(static_cast<std::uint8_t>(byte), charset);
  }
  static const std::array<std::uint8_t, 256> utf8Keys = GlyphKeys(Charset::Utf8);
  static const std::array<std::uint8_t, 256> asciiKeys = GlyphKeys(Charset::Ascii);
  glyphKeys_ = charset == Charset::Utf8 ? utf8Keys : asciiKeys;
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      bool underCursor = cursor && cursor->row == row && cursor->column == column;
      const int index = Index(row, column);
      const lexiphon::Cell& cell = Cell(row, column);
      blank_[index] = Glyph(row, column) == " " && !underCursor;
      packed_[index] =
          Packed(glyphKeys_[cell.character], cell.colours.foreground, cell.colours.background);
      masks_[index] = blank_[index] ? 0xFFFF00U : 0xFFFFFFU;
    }
  }
  for (int row = rows_; row >= 1; --row) {
    int tail = -1;
    for (int column = kScreenColumns; column >= 1; --column) {
      int background = Cell(row, column).colours.background;
      bool continues = IsBlank(row, column) && (column == kScreenColumns || tail == background);
      tail = continues ? background : -1;
      blankTail_[Index(row, column)] = static_cast<std::int8_t>(tail);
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
