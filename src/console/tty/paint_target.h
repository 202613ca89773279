// The two sides of painting a frame: what the terminal shows, as far as the
// renderer knows it (a picture), and the frame as it must show it (the
// target), with what writing each cell costs and where blanks run, which
// the painter and the row shifts weigh their choices by. The target is kept
// from frame to frame and redoes only the rows that changed.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"
#include "console/tty/sequences.h"

namespace lexiphon {

// A colour of -1, which the program never uses, is the terminal's default
// or not known. The character is the glyph's look-alike, the first byte
// whose glyph looks the same (every blank is a space); the four bytes compare
// as one number.
struct ShownCell {
  std::uint8_t character = ' ';
  std::int8_t foreground = -1;
  std::int8_t background = -1;
  std::uint8_t unused = 0;
};

using ShownRow = std::array<ShownCell, kScreenColumns>;

// A row of blanks on the background, made four bytes at a time.
inline ShownRow Blanks(std::int8_t background) {
  std::array<std::uint32_t, kScreenColumns> words;
  words.fill(std::bit_cast<std::uint32_t>(ShownCell{' ', -1, background}));
  return std::bit_cast<ShownRow>(words);
}

// A cursor column not known: after a write to the last column (the cursor
// stays or waits to wrap) and after lines are inserted or deleted (some
// terminals then return the cursor to the first column).
constexpr int kColumnUnknown = 0;

constexpr int CellIndex(int row, int column) { return (row - 1) * kScreenColumns + (column - 1); }

struct Picture {
  std::array<ShownCell, kScreenRows * kScreenColumns> cells{};
  Pen pen;
  int cursorRow = 1;
  int cursorColumn = kColumnUnknown;
  // The scrolling region; 0 for none (the whole terminal scrolls).
  int regionTop = 0;
  int regionBottom = 0;
  // A line feed also returns the cursor to column 1 (the driver's ONLCR).
  bool lineFeedReturns = false;

  ShownCell& At(int row, int column) { return cells[CellIndex(row, column)]; }
  const ShownCell& At(int row, int column) const { return cells[CellIndex(row, column)]; }
};

// Writing more cells again than this never beats a cursor move, which
// takes at most five bytes on an 80-column screen.
constexpr int kRewriteLimit = 5;
static_assert(kRewriteLimit == sequences::CsiCost(kScreenColumns));

// Which erases may fill cells with the pen's background: none where the
// terminal fills them with its own colours; EL and ED only where they reach
// no cell outside the 80 x 25 screen, whose cells keep the default colours.
struct Erasing {
  bool characters = true;  // ECH, which stays inside the row
  bool line = true;        // EL
  bool below = true;       // ED
};

// What blanking a whole row costs: EL, or where that may not reach past the
// screen, ECH of its 80 cells.
std::size_t BlankingCost(Erasing erasing);

// Whether no cell of the picture's row is known: a row a shift brought in
// (some terminals fill it with the current background, others with their
// own colours) or one a clear in the default colours left.
bool ShowsNothingKnown(const Picture& picture, int row);

struct CursorSpot {
  int row;
  int column;
};

// A flag for each column of a row, the first column at index 0.
using RowFlags = std::array<std::uint8_t, kScreenColumns>;

class PaintTarget {
 public:
  explicit PaintTarget(Charset charset) : table_(Table(charset)) {}
  // Takes the next frame. A visible cursor's cell counts as no blank: some
  // terminals draw the cursor in the cell's foreground, so that cell is
  // always written in the program's colours, never left to an erase.
  void Update(const Screen& screen, int rows, std::optional<CursorSpot> cursor);

  int Rows() const { return rows_; }
  // The first byte whose glyph looks like the cell's, as a picture holds it.
  std::uint8_t Lookalike(int row, int column) const {
    return table_.lookalikes[Cell(row, column).character];
  }
  std::string_view Glyph(int row, int column) const {
    return table_.glyphs[Lookalike(row, column)];
  }
  std::size_t GlyphBytes(int row, int column) const { return glyphBytes_[CellIndex(row, column)]; }
  const std::uint8_t* GlyphBytesOf(int row) const { return &glyphBytes_[CellIndex(row, 1)]; }
  bool IsBlank(int row, int column) const {
    return std::bit_cast<ShownCell>(masks_[CellIndex(row, column)]).foreground == 0;
  }
  Colours ColoursAt(int row, int column) const { return Cell(row, column).colours; }

  // Whether the terminal's cell already looks like this one: the same
  // glyph on the same background, and the same foreground unless blank.
  bool Shows(const ShownCell& shown, int row, int column) const {
    const int index = CellIndex(row, column);
    return ((std::bit_cast<std::uint32_t>(shown) ^ packed_[index]) & masks_[index]) == 0;
  }
  // Flags the cells of the row that the terminal's row, from its first
  // cell, does not show, one a column; whether there are any.
  bool Changes(int row, const ShownCell* shown, std::uint8_t* changed) const;
  // Whether two rows must look the same, cell for cell.
  bool SameRow(int a, int b) const {
    auto at = [](int row) { return static_cast<std::size_t>(CellIndex(row, 1)); };
    return std::equal(&packed_[at(a)], &packed_[at(a)] + kScreenColumns, &packed_[at(b)]) &&
           std::equal(&masks_[at(a)], &masks_[at(a)] + kScreenColumns, &masks_[at(b)]);
  }
  // Whether writing the cell with the pen makes it look right.
  bool Fits(Pen pen, int row, int column) const {
    return Shows(ShownCell{Lookalike(row, column), pen.foreground, pen.background}, row, column);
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
  int BlankRunEnd(int row, int column) const { return blankRunEnd_[CellIndex(row, column)]; }
  // The background when the cells from the column to the end of the row are
  // blanks on one background, else -1.
  int BlankTail(int row, int column) const {
    return BlankRunEnd(row, column) > kScreenColumns ? ColoursAt(row, column).background : -1;
  }
  // The same for the cells from the cell to the end of the screen.
  int BlankToEnd(int row, int column) const {
    const int tail = BlankTail(row, column);
    return row == rows_ || blankBelow_[row] == tail ? tail : -1;
  }

  // The colours the frame's cells use, in the order they first appear.
  const std::vector<std::int8_t>& Foregrounds() const { return foregrounds_; }
  const std::vector<std::int8_t>& Backgrounds() const { return backgrounds_; }
  // What painting the target over the picture with the erases allowed must
  // send at least; it stops counting past the limit.
  std::size_t LeastToPaint(const Picture& picture, Erasing erasing,
                           std::size_t limit = SIZE_MAX) const;
  // The background to blank the row in before it is painted over the
  // picture, or -1 to paint it as it stands: only where the picture's row
  // shows nothing known and blanking it in the background most of its
  // blanks are on saves bytes (painter.cpp). The painter and the bound both
  // go by it.
  int BlankFirst(const Picture& picture, int row, Erasing erasing) const;
  // The glyph bytes of the cells that are no blanks: what painting after a
  // clear must write at least.
  std::size_t InkBytes() const {
    return std::accumulate(inkBytes_.begin() + 1, inkBytes_.begin() + rows_ + 1, std::size_t{0});
  }

 private:
  // Each row weighed for painting over a row that shows nothing known.
  struct Weights {
    int allBytes = 0;  // every glyph, blanks' too
    int blanks = 0;
    int passedBlanks = 0;    // the blanks a glyph follows: written, or erased and passed
    int lastInk = 0;         // the column of the last glyph but a blank, 0 for none
    int inkForegrounds = 0;  // the foregrounds of those glyphs, a bit each
    int blanking = -1;       // the background most of its blanks are on, -1 for none
    int blankingSaves = 0;   // what blanking the row in it saves, before its own bytes
  };
  const lexiphon::Cell& Cell(int row, int column) const { return cells_[CellIndex(row, column)]; }
  void MakeRow(int row, int cursorColumn);
  void MakeCells(int row, int cursorColumn);
  // Weighed only for a row that shows nothing known, when first asked.
  const Weights& WeightsOf(int row) const;
  void Weigh(int row) const;

  // Each byte's glyph and its look-alike, as a shown cell holds it.
  struct GlyphTable {
    std::array<std::string_view, 256> glyphs{};
    std::array<std::uint8_t, 256> lookalikes{};
  };
  static const GlyphTable& Table(Charset charset);

  const GlyphTable& table_;
  int rows_ = 0;  // none made yet
  std::optional<CursorSpot> cursor_;
  std::array<lexiphon::Cell, kScreenRows * kScreenColumns> cells_{};
  std::array<std::uint8_t, kScreenRows * kScreenColumns> glyphBytes_{};
  // Each cell as a shown cell would hold it, and which of its bits must
  // match: a blank's foreground need not.
  std::array<std::uint32_t, kScreenRows * kScreenColumns> packed_{};
  std::array<std::uint32_t, kScreenRows * kScreenColumns> masks_{};
  std::array<std::uint8_t, kScreenRows * kScreenColumns> blankRunEnd_{};
  std::array<std::size_t, kScreenRows + 1> inkBytes_{};  // each row's glyphs but blanks
  // The background when every row after this one is blank on it, else -1.
  std::array<std::int8_t, kScreenRows + 1> blankBelow_{};
  // Each row's colours, as a bit set: foregrounds from bit 0, backgrounds from bit 16.
  std::array<std::uint32_t, kScreenRows + 1> rowColours_{};
  mutable std::array<Weights, kScreenRows + 1> weights_{};
  mutable std::array<bool, kScreenRows + 1> weighed_{};
  std::vector<std::int8_t> foregrounds_;
  std::vector<std::int8_t> backgrounds_;
};

// The flags go to a local, which nothing else may alias, and the shown cells
// are copied in with memcpy (not bit_cast), so the row compares in vector steps.
inline bool PaintTarget::Changes(int row, const ShownCell* shown, std::uint8_t* changed) const {
  const int first = CellIndex(row, 1);
  RowFlags flags;
  std::uint32_t any = 0;
  for (int i = 0; i < kScreenColumns; ++i) {
    std::uint32_t cell;
    std::memcpy(&cell, &shown[i], sizeof cell);
    const std::uint32_t differs = (cell ^ packed_[first + i]) & masks_[first + i];
    flags[i] = differs != 0;
    any |= differs;
  }
  std::memcpy(changed, flags.data(), flags.size());
  return any != 0;
}

}  // namespace lexiphon
