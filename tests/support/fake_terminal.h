// A terminal that understands exactly the sequences the renderer may send
// and records an error for any other. It keeps cells with their colours, the
// cursor, the scrolling region and line wrapping (with or without xterm's
// deferred wrap), and it fills erased cells and the lines that inserts,
// deletes and scrolls bring in either with the current background (bce, as
// xterm, VTE, tmux and the Linux console do) or with its own default colours
// (GNU screen), which the program never uses; or, as kitty does, erased cells
// with the current background and the lines brought in with its own.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace lexiphon::testing {

class FakeTerminal {
 public:
  struct Options {
    int rows = 25;
    int columns = 80;
    bool deferredWrap = true;
    bool eraseInBackground = true;
    // After IL and DL the cursor stays in its column (the Linux console)
    // instead of going to the first (xterm).
    bool linesKeepColumn = false;
    // A line feed also returns to the first column, as through a driver
    // whose output processing turns it into CR LF.
    bool lineFeedReturns = false;
    // The lines that inserts, deletes and scrolls bring in are blank in the
    // default colours, whatever the erases fill with (kitty).
    bool linesInDefaultColours = false;
  };
  // A colour of -1 is the terminal's default; an erased cell's foreground is
  // kErased, since a blank does not show it.
  static constexpr int kErased = -2;
  struct Shown {
    char32_t character;
    int foreground;
    int background;
    friend bool operator==(const Shown&, const Shown&) = default;
  };

  FakeTerminal() : FakeTerminal(Options{}) {}
  explicit FakeTerminal(Options options);

  void Feed(std::string_view bytes);
  // The window made larger or smaller: the cells it keeps stay, new ones
  // show whatever (never the program's colours), the scrolling region goes.
  void Resize(int rows, int columns);

  const Shown& At(int row, int column) const { return cells_[Index(row - 1, column - 1)]; }
  int CursorRow() const { return row_ + 1; }
  int CursorColumn() const { return column_ + 1; }
  // The cells of the model's rows 1 to `rows` that the terminal does not
  // show as the model has them (at most ten, described); none when it does.
  // A blank's foreground counts only under the visible cursor.
  std::vector<std::string> Differences(const Screen& screen, int rows) const;
  // The cells outside the 80 x 25 screen that are not blanks in the
  // terminal's default colours (at most ten, described).
  std::vector<std::string> OutsideNotDefault() const;

  std::vector<std::string> errors;  // what the terminal did not understand
  std::map<std::string, int> used;  // how often each control came, by name
  int scrolls = 0;
  int bells = 0;
  bool cursorVisible = true;
  bool synchronized = false;
  bool wrap = true;
  int cursorShape = 0;   // DECSCUSR parameter
  int linuxCursor = -1;  // CSI ? n c parameter

 private:
  int Index(int row, int column) const { return row * options_.columns + column; }
  Shown Erased() const;
  Shown BroughtIn() const;
  std::size_t Step(std::string_view bytes, std::size_t i);
  std::size_t Character(std::string_view bytes, std::size_t i);
  void Put(char32_t code);
  void LineFeed();
  std::size_t Sequence(std::string_view bytes, std::size_t i);
  void Control(bool isPrivate, bool space, const std::vector<int>& p, char final);
  void Mode(bool on, int mode);
  void Colour(const std::vector<int>& p);
  void Erase(int row, int from, int to);
  // Moves rows first to last up by `lines` (down when negative), bringing in
  // erased rows.
  void Scroll(int first, int last, int lines);
  void Fail(std::string what) { errors.push_back(std::move(what)); }

  Options options_;
  std::vector<Shown> cells_;
  int row_ = 7;
  int column_ = 11;
  bool pendingWrap_ = false;
  int top_ = 0;
  int bottom_;
  int foreground_ = -1;
  int background_ = -1;
};

}  // namespace lexiphon::testing
