// What the terminal receives for a whole session of the real program (title,
// work screen, the digits of 234-5678 with the menu, the screen listing with
// its 16 stops, the closing notice), against what ncursesw's optimiser sends
// for the same frames, frame by frame, in one run.
//
// Usage: terminal_bytes PROGRAM
//
// The program runs in a pseudo-terminal (80 x 25, TERM=xterm-256color,
// UTF-8); its bytes must be exactly those of its frames as the session code
// draws them here, which are then split frame by frame, replayed through a
// strict terminal emulator to check that each shows exactly, and played
// through ncurses. Exits 1 when any of that does not hold.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <numeric>
#include <string>
#include <vector>

#include "console/tty/terminal.h"
#include "ncurses_player.h"
#include "pty_session.h"
#include "support/fake_terminal.h"
#include "support/session_frames.h"

namespace lexiphon::bench {

using testing::ChangedCellBytes;
using testing::Frame;
using testing::kSessionKeys;
using testing::RecordSession;
using testing::RenderFrames;

namespace {

constexpr double kSessionTarget = 0.75;  // of ncurses' bytes
constexpr std::size_t kListingTarget = 17300;

std::string Grouped(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

TerminalTraits TraitsFor(const char* term) {
  setenv("TERM", term, 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("SSH_CONNECTION");
  return SettingsFromEnvironment().traits;
}

// The frames that a strict terminal of the kind does not show exactly after
// the renderer's bytes for them.
std::vector<std::string> Inexact(const std::vector<Frame>& frames,
                                 const std::vector<std::string>& bytes,
                                 testing::FakeTerminal::Options options) {
  testing::FakeTerminal terminal(options);
  std::vector<std::string> inexact;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    terminal.Feed(bytes[i]);
    if (!terminal.errors.empty() || !terminal.Differences(frames[i].screen, kScreenRows).empty() ||
        terminal.scrolls != 0) {
      inexact.push_back(frames[i].label);
    }
  }
  return inexact;
}

struct Sums {
  std::size_t ours = 0;
  std::size_t theirs = 0;
  std::size_t changed = 0;
};

void PrintRow(const char* name, std::size_t ours, std::size_t theirs, std::size_t changed,
              const char* note) {
  std::printf("%-30s %9s %9s %9s  %s\n", name, Grouped(ours).c_str(), Grouped(theirs).c_str(),
              changed ? Grouped(changed).c_str() : "", note);
}

int Run(const std::string& program) {
  const std::vector<Frame> frames = RecordSession();
  const TerminalTraits xterm = TraitsFor("xterm-256color");
  const std::vector<std::string> ours = RenderFrames(frames, xterm);
  const std::string replay = std::accumulate(ours.begin(), ours.end(), std::string());
  const std::string real = RunInPseudoTerminal(program, kSessionKeys, "xterm-256color");
  const std::vector<std::size_t> theirs = NcursesBytes(frames, "xterm-256color");

  std::printf("Terminal bytes, 80 x 25, TERM=xterm-256color, UTF-8: %zu frames of one session\n",
              frames.size());
  std::printf("%-30s %9s %9s %9s\n", "frame", "LEXIPHON", "ncurses", "changed");
  Sums session;
  Sums listing;
  std::vector<std::string> losses;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    std::size_t changed =
        ChangedCellBytes(i > 0 ? &frames[i - 1].screen : nullptr, frames[i].screen);
    bool loses = ours[i].size() > theirs[i];
    if (loses) losses.push_back(frames[i].label);
    PrintRow(frames[i].label.c_str(), ours[i].size(), theirs[i], changed,
             loses ? "ncurses wins" : "");
    for (Sums* sums : {&session, frames[i].listing ? &listing : nullptr}) {
      if (sums == nullptr) continue;
      sums->ours += ours[i].size();
      sums->theirs += theirs[i];
      sums->changed += changed;
    }
  }
  std::printf("\n");
  // The whole session counts every byte the process wrote, the hand-back
  // of the terminal at the end included; ncurses' start and end are left out.
  PrintRow("whole session", real.size(), session.theirs, session.changed, "");
  PrintRow("listing: header + 17 screens", listing.ours, listing.theirs, listing.changed, "");
  double sessionRatio = static_cast<double>(real.size()) / static_cast<double>(session.theirs);
  double listingRatio = static_cast<double>(listing.ours) / static_cast<double>(listing.theirs);
  std::printf("\nratio to ncurses: whole session %.3f (target at most %.2f), listing %.3f\n",
              sessionRatio, kSessionTarget, listingRatio);
  std::printf("listing: %s bytes (target at most %s)\n", Grouped(listing.ours).c_str(),
              Grouped(kListingTarget).c_str());
  std::string lost;
  for (const std::string& label : losses) lost += (lost.empty() ? "" : ", ") + label;
  std::printf("frames where ncurses sends fewer bytes: %s\n", lost.empty() ? "none" : lost.c_str());

  const TerminalTraits screen = TraitsFor("screen");
  const std::vector<std::string> plain = RenderFrames(frames, screen);
  const std::vector<std::size_t> plainTheirs = NcursesBytes(frames, "screen");
  std::size_t plainOurs = 0;
  for (const std::string& bytes : plain) plainOurs += bytes.size();
  std::printf(
      "TERM=screen (erasing leaves the default colours, so every cell is written): "
      "%s against ncurses' %s\n",
      Grouped(plainOurs).c_str(),
      Grouped(std::accumulate(plainTheirs.begin(), plainTheirs.end(), std::size_t{0})).c_str());

  bool good = true;
  if (real != replay) {
    std::printf("FAIL: the program wrote %zu bytes, its frames replayed here %zu\n", real.size(),
                replay.size());
    good = false;
  }
  struct Kind {
    const char* name;
    const std::vector<std::string>& bytes;
    testing::FakeTerminal::Options options;
  } const kinds[] = {{"bce", ours, {}},
                     {"bce, lines brought in by shifts in the default colours",
                      ours,
                      {.linesInDefaultColours = true}},
                     {"no bce", plain, {.eraseInBackground = false}}};
  for (const Kind& kind : kinds) {
    for (const std::string& label : Inexact(frames, kind.bytes, kind.options)) {
      std::printf("FAIL: %s not shown exactly (%s)\n", label.c_str(), kind.name);
      good = false;
    }
  }
  if (good) {
    std::printf(
        "the program's bytes are its frames' replayed here; every frame shows exactly, "
        "with and without bce, and where shifts bring in lines in the default colours\n");
  }
  return good ? 0 : 1;
}

}  // namespace
}  // namespace lexiphon::bench

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: terminal_bytes PROGRAM\n");
    return 2;
  }
  try {
    return lexiphon::bench::Run(argv[1]);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "terminal_bytes: %s\n", failure.what());
    return 1;
  }
}
