// One frame as the terminal must show it: the model's cells on the rows the
// terminal shows, with what writing each costs and where blanks run, which
// the painter and the row shifts weigh their choices by.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"
#include "console/tty/picture.h"
#include "console/tty/sequences.h"

namespace lexiphon {

// Writing more cells again than this never beats a cursor move, which
// takes at most five bytes on an 80-column screen.
constexpr int kRewriteLimit = 5;

struct CursorSpot {
  int row;
  int column;
};

class PaintTarget {
 public:
  // A visible cursor's cell counts as no blank: some terminals draw the
  // cursor in the cell's foreground, so that cell is always written in the
  // program's colours, never left to an erase.
  PaintTarget(const Screen& screen, int rows, Charset charset,
              std::optional<CursorSpot> cursor = std::nullopt);

  int Rows() const { return rows_; }
  std::uint8_t Character(int row, int column) const { return Cell(row, column).character; }
  std::string_view Glyph(int row, int column) const {
    return table_.glyphs[Character(row, column)];
  }
  std::size_t GlyphBytes(int row, int column) const { return glyphBytes_[Index(row, column)]; }
  bool IsBlank(int row, int column) const { return blank_[Index(row, column)]; }
  Colours ColoursAt(int row, int column) const { return Cell(row, column).colours; }

  // Whether the terminal's cell already looks like this one: the same
  // glyph on the same background, and the same foreground unless blank.
  bool Shows(const ShownCell& shown, int row, int column) const {
    return Shows(Pack(shown), row, column);
  }
  // The same for a shown cell packed once, for comparing it many times.
  std::uint32_t Pack(const ShownCell& shown) const {
    return Packed(table_.keys[shown.character], shown.foreground, shown.background);
  }
  bool Shows(std::uint32_t packed, int row, int column) const {
    int index = Index(row, column);
    return ((packed ^ packed_[index]) & masks_[index]) == 0;
  }
  // Whether two rows must look the same, cell for cell.
  bool SameRow(int a, int b) const {
    auto at = [](int row) { return static_cast<std::size_t>(Index(row, 1)); };
    return std::equal(&packed_[at(a)], &packed_[at(a)] + kScreenColumns, &packed_[at(b)]) &&
           std::equal(&masks_[at(a)], &masks_[at(a)] + kScreenColumns, &masks_[at(b)]);
  }
  // Whether writing the cell with the pen makes it look right.
  bool Fits(Pen pen, int row, int column) const {
    const lexiphon::Cell& cell = Cell(row, column);
    return pen.background == cell.colours.background &&
           (IsBlank(row, column) || pen.foreground == cell.colours.foreground);
  }
  // The bytes that write cells [from, to) of a row with the pen, or more
  // than any move costs when one of them needs another pen.
  std::size_t RewriteCost(Pen pen, int row, int from, int to) const {
    std::size_t bytes = 0;
    for (int column = from; column < to; ++column) {
      if (!Fits(pen, row, column)) return kScreenColumns * 4;
      bytes += GlyphBytes(row, column);
    }
    return bytes;
  }

  // The first column after the run of blanks that starts at the cell, all
  // on its background; kScreenColumns + 1 when the run reaches the end.
  int BlankRunEnd(int row, int column) const { return blankRunEnd_[Index(row, column)]; }
  // The background when the cells from the column to the end of the row are
  // blanks on one background, else -1.
  int BlankTail(int row, int column) const { return blankTail_[Index(row, column)]; }
  // The same for the cells from the cell to the end of the screen.
  int BlankToEnd(int row, int column) const;

  // The colours the frame's cells use, in the order they first appear.
  const std::vector<std::int8_t>& Foregrounds() const { return foregrounds_; }
  const std::vector<std::int8_t>& Backgrounds() const { return backgrounds_; }
  // What painting the target over the picture must send at least: the
  // glyphs of the cells it does not show (of blanks only where they cannot
  // be erased), and the least way to each run of them with more than
  // blanks, in the cheaper of the painter's two orders along a row.
  std::size_t LeastToPaint(const Picture& picture, bool erasing) const;
  // The glyph bytes of the cells that are no blanks: what painting after a
  // clear must write at least.
  std::size_t InkBytes() const;

 private:
  static int Index(int row, int column) { return (row - 1) * kScreenColumns + (column - 1); }
  const lexiphon::Cell& Cell(int row, int column) const { return screen_.At(row, column); }
  static std::uint32_t Packed(std::uint8_t key, int foreground, int background) {
    return std::uint32_t{key} << 16 | std::uint32_t{static_cast<std::uint8_t>(background)} << 8 |
           std::uint32_t{static_cast<std::uint8_t>(foreground)};
  }

  // Each byte's glyph, and as its key the first byte with the same glyph:
  // bytes that look alike (all the stand-ins of an ASCII terminal) compare
  // equal.
  struct GlyphTable {
    std::array<std::string_view, 256> glyphs{};
    std::array<std::uint8_t, 256> keys{};
  };
  static const GlyphTable& Table(Charset charset);

  const Screen& screen_;
  int rows_;
  const GlyphTable& table_;
  std::array<bool, kScreenRows * kScreenColumns> blank_{};
  std::array<std::uint8_t, kScreenRows * kScreenColumns> glyphBytes_{};
  // Each cell as glyph key, background and foreground, and which of them
  // must match: a blank's foreground need not.
  std::array<std::uint32_t, kScreenRows * kScreenColumns> packed_{};
  std::array<std::uint32_t, kScreenRows * kScreenColumns> masks_{};
  std::array<std::int8_t, kScreenRows * kScreenColumns> blankTail_{};
  std::array<std::uint8_t, kScreenRows * kScreenColumns> blankRunEnd_{};
  // The background when every row after this one is blank on it, else -1.
  std::array<std::int8_t, kScreenRows + 1> blankBelow_{};
  std::vector<std::int8_t> foregrounds_;
  std::vector<std::int8_t> backgrounds_;
};

}  // namespace lexiphon
