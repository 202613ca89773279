/*
 * Feeds frames to an ncurses screen and measures the bytes it writes for them. The constructor
 * sets the locale, size and colour pairs that loading a frame relies on. Load only fills the
 * window; Update makes ncurses compare it with what it believes is shown and write the difference.
 * NcursesBytes runs the two for each frame and takes the growth of the output file.
 */
#include "ncurses_player.h"

#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <stdexcept>

#include "console/cp437.h"

namespace lexiphon::bench {
namespace {

// Curses keeps pair 0 for the default colours, so numbering starts at 1: 16 foregrounds by 8
// backgrounds fill 1 to 128, and foreground 7 on background 1 gives 1 + 56 + 1 = 58.
short PairOf(Colours colours) {
  return static_cast<short>(1 + colours.foreground * 8 + colours.background);
}

cchar_t Wide(const Cell& cell) {
  wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.character)), L'\0'};
  if (text[0] == 0) text[0] = L' ';
  cchar_t out{};
  setcchar(&out, text, A_NORMAL, PairOf(cell.colours), nullptr);
  return out;
}

std::size_t Written(std::FILE* out) {
  std::fflush(out);
  struct stat status {};
  fstat(fileno(out), &status);
  return static_cast<std::size_t>(status.st_size);
}

}  // namespace

NcursesPlayer::NcursesPlayer(const std::string& term, std::FILE* out)
    : locale_(std::setlocale(LC_ALL, nullptr)) {
  std::setlocale(LC_ALL, "C.UTF-8");
  // The output is not a terminal that could be asked for its size, so newterm has to find it here.
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  in_ = std::fopen("/dev/null", "r");
  if (in_ == nullptr) throw std::runtime_error("no /dev/null");
  screen_ = newterm(term.c_str(), out, in_);
  if (screen_ == nullptr) throw std::runtime_error("ncurses knows no terminal " + term);
  set_term(screen_);
  start_color();
  for (int foreground = 0; foreground < 16; ++foreground) {
    for (int background = 0; background < 8; ++background) {
      Colours colours{static_cast<std::uint8_t>(foreground), static_cast<std::uint8_t>(background)};
      init_pair(PairOf(colours), static_cast<short>(foreground), static_cast<short>(background));
    }
  }
  idlok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  curs_set(0);
}

NcursesPlayer::~NcursesPlayer() {
  endwin();
  delscreen(screen_);
  std::fclose(in_);
  std::setlocale(LC_ALL, locale_.c_str());
}

void NcursesPlayer::Load(const Frame& frame) {
  for (int row = 1; row <= kScreenRows; ++row) {
    cchar_t cells[kScreenColumns];
    for (int column = 1; column <= kScreenColumns; ++column) {
      cells[column - 1] = Wide(frame.screen.At(row, column));
    }
    mvwadd_wchnstr(stdscr, row - 1, 0, cells, kScreenColumns);
  }
  bool hidden = frame.cursor == CursorShape::Hidden;
  leaveok(stdscr, hidden);
  curs_set(hidden ? 0 : 1);
  // Curses counts from 0, the screen from 1; a column past 80 is held at the last cell.
  if (!hidden) wmove(stdscr, frame.screen.Row() - 1, std::min(frame.screen.Column(), 80) - 1);
}

void NcursesPlayer::Update() {
  wnoutrefresh(stdscr);
  doupdate();
}

void NcursesPlayer::Invalidate() { clearok(curscr, TRUE); }

std::vector<std::size_t> NcursesBytes(const std::vector<Frame>& frames, const std::string& term) {
  std::FILE* out = std::tmpfile();
  if (out == nullptr) throw std::runtime_error("no temporary file");
  std::vector<std::size_t> bytes;
  {
    // The inner block destroys the player before the file is closed, because endwin still writes
    // to it.
    NcursesPlayer player(term, out);
    std::size_t before = Written(out);
    for (const Frame& frame : frames) {
      player.Load(frame);
      player.Update();
      std::size_t now = Written(out);
      bytes.push_back(now - before);
      before = now;
    }
  }
  std::fclose(out);
  return bytes;
}

}  // namespace lexiphon::bench
