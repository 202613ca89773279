#include "console/tty/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/program_end.h"
#include "console/tty/key_decoder.h"
#include "console/tty/raw_mode.h"
#include "console/tty/renderer.h"
#include "console/tty/signals.h"
#include "io/write_all.h"

namespace lexiphon {
namespace {

// Row 25 only ever holds blanks, so 24 rows lose nothing.
constexpr int kLeastRows = kTextAreaRows;
constexpr int kLeastColumns = kScreenColumns;
constexpr std::string_view kTooSmallNotice = "Please enlarge the window to at least 80 x 24.";
// Keys held for the program. Beyond that, typed bytes wait in the kernel's
// queue, unread and not lost, so that a flood of input cannot fill the
// memory or keep a pause busy.
constexpr std::size_t kTypeAhead = 4096;
// Type-ahead bytes thrown away by one DiscardPendingKeys from a pipe; a pipe
// that never runs dry must not hold the program.
constexpr int kDiscardReads = 64;

struct Size {
  int rows;
  int columns;
};

// The terminal's size; 80 by 25 when it has none (output to a file or a
// pipe) or reports none.
Size TerminalSize(int output, int input) {
  winsize size{};
  for (int fd : {output, input}) {
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      return Size{size.ws_row, size.ws_col};
    }
  }
  return Size{kScreenRows, kScreenColumns};
}

// Whether the screen's driver turns a line feed into CR LF: its output
// processing stays on where raw mode was set on another descriptor (the
// keyboard is a pipe). Output to a file or a pipe passes unchanged.
bool LineFeedReturns(int output) {
  termios modes{};
  if (tcgetattr(output, &modes) != 0) return false;
  return (modes.c_oflag & OPOST) != 0 && (modes.c_oflag & (ONLCR | ONLRET)) != 0;
}

// What a crash or a stop writes: the terminal handed back with the cursor at
// the start of the bottom row (beyond any terminal's last, which stops it
// there), where the shell's message goes.
constexpr int kBeyondTheLastRow = 999;

// Terminals known to fill erased cells with the current background (bce).
// GNU screen (TERM=screen*) fills them with its default colours unless told
// otherwise, as may any terminal not known here.
bool ErasesInBackground(std::string_view term) {
  for (std::string_view family :
       {"xterm", "vte", "kitty", "tmux", "rxvt", "linux", "alacritty", "foot", "wezterm"}) {
    if (term.starts_with(family)) return true;
  }
  return false;
}

// Writes a frame. A terminal that takes nothing must not keep the program
// from ending when it is asked to: a signal that asks it ends the writing,
// and the wait loop then acts on the request. A terminal that is gone leaves
// no one to show anything to.
void WriteFrame(int fd, std::string_view bytes) {
  WriteAll(fd, bytes, WhenFull::Wait, [] { return PendingTermination() != 0; });
}

class TerminalDevice final : public ConsoleDevice {
 public:
  explicit TerminalDevice(const TerminalSettings& settings);
  ~TerminalDevice() override { Restore(); }
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  Key WaitKey(const Screen& screen, CursorShape cursor) override;
  void SleepUntil(const Screen& screen, double deadline) override;
  void Show(const Screen& screen) override;
  void ShowWhole(const Screen& screen) override;
  void Beep() override { renderer_.RingBell(); }
  double ClockSeconds() override { return Now(); }
  void DiscardPendingKeys() override;
  bool IsInteractive() const override { return inputIsTerminal_ && outputIsTerminal_; }
  void ScreenWrittenOver() override;

 private:
  double Now() const;
  void Flush(const Screen& screen, CursorShape cursor);
  void WaitForEvent(const Screen& screen, CursorShape cursor, std::optional<double> deadline);
  void HandleSignals(const Screen& screen, CursorShape cursor);
  void ReadInput();
  void InputEnded();
  void TakeSize();
  void WriteTrace();
  void Restore();

  const int input_;
  const int output_;
  SignalWatch signals_;
  RawMode rawMode_;
  Renderer renderer_;
  KeyDecoder decoder_;
  timespec start_{};
  bool inputIsTerminal_;
  bool outputIsTerminal_;
  bool inputOpen_ = true;
  bool tooSmall_ = false;
  bool noticeShown_ = false;
  Size size_{kScreenRows, kScreenColumns};
  std::string frame_;
  bool restored_ = false;
  int traceFile_ = -1;
  std::string trace_;
};

TerminalDevice::TerminalDevice(const TerminalSettings& settings)
    : input_(settings.input),
      output_(settings.output),
      renderer_(settings.traits),
      decoder_(settings.escapeDelay),
      inputIsTerminal_(isatty(input_) == 1),
      outputIsTerminal_(isatty(output_) == 1) {
  clock_gettime(CLOCK_MONOTONIC, &start_);
  if (!settings.tracePath.empty()) {
    traceFile_ = open(settings.tracePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (traceFile_ >= 0) renderer_.TraceInto(&trace_);
  }
  rawMode_.Enter(input_);
  SetEmergencyRestore(input_, rawMode_.Active() ? &rawMode_.Saved() : nullptr, output_,
                      HandBack(settings.traits.cursorStyle, true, kBeyondTheLastRow, 1));
  TakeSize();
}

double TerminalDevice::Now() const {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec - start_.tv_sec) +
         static_cast<double>(now.tv_nsec - start_.tv_nsec) * 1e-9;
}

void TerminalDevice::TakeSize() {
  size_ = TerminalSize(output_, input_);
  tooSmall_ = size_.rows < kLeastRows || size_.columns < kLeastColumns;
  noticeShown_ = false;
  // Whoever had the terminal meanwhile may have changed its modes.
  renderer_.SetLineFeedReturns(LineFeedReturns(output_));
  renderer_.Invalidate(size_.rows, size_.columns);
}

// The printer wrote to this terminal: the next flush assumes nothing of
// what it shows, the notice of a window too small included.
void TerminalDevice::ScreenWrittenOver() {
  noticeShown_ = false;
  renderer_.Invalidate(size_.rows, size_.columns);
}

void TerminalDevice::Flush(const Screen& screen, CursorShape cursor) {
  frame_.clear();
  if (!tooSmall_) {
    renderer_.Render(screen, cursor, frame_);
  } else if (!noticeShown_) {
    renderer_.RenderNotice(kTooSmallNotice, size_.columns, frame_);
    noticeShown_ = true;
  }
  // One write per flush: the terminal never shows half a frame.
  WriteFrame(output_, frame_);
  WriteTrace();
}

void TerminalDevice::WriteTrace() {
  if (traceFile_ < 0 || trace_.empty()) return;
  WriteFrame(traceFile_, trace_);
  trace_.clear();
}

void TerminalDevice::Show(const Screen& screen) {
  if (restored_) return;
  Flush(screen, CursorShape::Hidden);
}

void TerminalDevice::ShowWhole(const Screen& screen) {
  if (restored_) return;
  HandleSignals(screen, CursorShape::Hidden);
  Flush(screen, CursorShape::Hidden);
  while (tooSmall_) WaitForEvent(screen, CursorShape::Hidden, std::nullopt);
}

Key TerminalDevice::WaitKey(const Screen& screen, CursorShape cursor) {
  HandleSignals(screen, cursor);
  Flush(screen, cursor);
  for (;;) {
    // While the window is too small nothing is answered blind: the keys
    // wait, and so does a pending Esc, which its arrival time decides later.
    if (tooSmall_) {
      WaitForEvent(screen, cursor, std::nullopt);
      continue;
    }
    if (std::optional<Key> key = decoder_.Next(Now())) return *key;
    if (!inputOpen_) return Key::Named(KeyName::EndOfInput);
    WaitForEvent(screen, cursor, decoder_.Deadline());
  }
}

void TerminalDevice::SleepUntil(const Screen& screen, double deadline) {
  HandleSignals(screen, CursorShape::Hidden);
  Flush(screen, CursorShape::Hidden);
  while (Now() < deadline) WaitForEvent(screen, CursorShape::Hidden, deadline);
}

// Blocks until a key byte or a signal arrives, or the deadline passes.
void TerminalDevice::WaitForEvent(const Screen& screen, CursorShape cursor,
                                  std::optional<double> deadline) {
  pollfd fds[2] = {{signals_.Descriptor(), POLLIN, 0}, {input_, POLLIN, 0}};
  nfds_t count = inputOpen_ && decoder_.Buffered() < kTypeAhead ? 2 : 1;
  int timeout = -1;
  if (deadline) {
    // Rounded up, so that the wait never wakes just short of the deadline
    // and spins.
    timeout = static_cast<int>(std::ceil(std::max(*deadline - Now(), 0.0) * 1000.0));
  }
  int ready = poll(fds, count, timeout);
  if (ready <= 0) return;  // the deadline, or a signal (its byte is in the pipe)
  if (fds[0].revents != 0) {
    signals_.Drain();
    HandleSignals(screen, cursor);
  }
  if (count == 2 && fds[1].revents != 0) ReadInput();
}

void TerminalDevice::HandleSignals(const Screen& screen, CursorShape cursor) {
  SignalEvents events = signals_.Take();
  if (events.continued) rawMode_.Reapply();
  if (events.resized || events.continued) {
    TakeSize();
    Flush(screen, cursor);
  }
  if (events.termination != 0) throw TerminationRequested{events.termination};
}

void TerminalDevice::ReadInput() {
  char buffer[4096];
  ssize_t n = read(input_, buffer, sizeof buffer);
  if (n > 0) {
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), Now());
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    InputEnded();  // end of file, or a terminal that hung up
  }
}

void TerminalDevice::InputEnded() {
  inputOpen_ = false;
  decoder_.EndOfBytes();
}

void TerminalDevice::DiscardPendingKeys() {
  decoder_.Clear();
  if (inputIsTerminal_) {
    tcflush(input_, TCIFLUSH);
    return;
  }
  char buffer[4096];
  for (int i = 0; i < kDiscardReads && inputOpen_; ++i) {
    pollfd readable{input_, POLLIN, 0};
    if (poll(&readable, 1, 0) <= 0) break;
    ssize_t n = read(input_, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) InputEnded();
  }
  decoder_.Clear();
}

// Idempotent; leaves the last screen on the terminal with the cursor shown
// where the program left it.
void TerminalDevice::Restore() {
  if (restored_) return;
  restored_ = true;
  frame_.clear();
  renderer_.Restore(frame_);
  WriteFrame(output_, frame_);
  rawMode_.Leave();
  ClearEmergencyRestore();
  if (traceFile_ >= 0) close(traceFile_);
  traceFile_ = -1;
}

}  // namespace

TerminalSettings SettingsFromEnvironment() {
  TerminalSettings settings;
  settings.traits.charset = LocaleCharset();
  const char* variable = std::getenv("TERM");
  std::string_view term = variable != nullptr ? variable : "";
  if (term.starts_with("linux")) settings.traits.cursorStyle = CursorStyle::LinuxConsole;
  settings.traits.erase = ErasesInBackground(term);
  // Neither GNU screen nor the Linux console knows synchronized output;
  // terminals that do often call themselves xterm.
  settings.traits.synchronize = !term.starts_with("screen") && !term.starts_with("linux");
  // Over a network a sequence may arrive in pieces.
  if (std::getenv("SSH_CONNECTION") != nullptr) settings.escapeDelay = kRemoteEscapeDelay;
  if (const char* trace = std::getenv("LEXIPHON_RENDER_TRACE"); trace != nullptr) {
    settings.tracePath = trace;
  }
  return settings;
}

std::unique_ptr<ConsoleDevice> StartTerminal(const TerminalSettings& settings) {
  return std::make_unique<TerminalDevice>(settings);
}

}  // namespace lexiphon
