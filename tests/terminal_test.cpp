// The terminal device's wait loop over real descriptors: a pipe as the
// keyboard where only the bytes matter, a pseudo-terminal where the window
// size does.
#include "console/tty/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace lexiphon {
namespace {

using namespace std::chrono_literals;

// The keyboard as a pipe and the screen thrown away.
class PipeKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(keys_), 0);
    screenOut_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(screenOut_, 0);
    TerminalSettings settings;
    settings.input = keys_[0];
    settings.output = screenOut_;
    device_ = StartTerminal(settings);
  }
  void TearDown() override {
    device_.reset();
    CloseTyping();
    close(keys_[0]);
    close(screenOut_);
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(keys_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseTyping() {
    if (keys_[1] >= 0) close(keys_[1]);
    keys_[1] = -1;
  }
  int Unread() const {
    int count = 0;
    ioctl(keys_[0], FIONREAD, &count);
    return count;
  }
  Key Wait() { return device_->WaitKey(screen_, CursorShape::Hidden); }

  int keys_[2] = {-1, -1};
  int screenOut_ = -1;
  Screen screen_;
  std::unique_ptr<ConsoleDevice> device_;
};

TEST_F(PipeKeyboard, KeysTypedBeforeTheEndOfInputComeFirstThenTheEnd) {
  Type("ab");
  CloseTyping();
  EXPECT_EQ(Wait(), Key::Char('a'));
  EXPECT_EQ(Wait(), Key::Char('b'));
  EXPECT_EQ(Wait(), Key::Named(KeyName::EndOfInput));
  // The end stays the end: no wait blocks or spins on a closed input.
  EXPECT_EQ(Wait(), Key::Named(KeyName::EndOfInput));
}

// During a pause the device reads what is typed, but holds at most 4096 keys;
// the rest waits in the kernel, unread and not lost.
TEST_F(PipeKeyboard, APauseHoldsAtMostTheTypeAheadAndLosesNothing) {
  constexpr int kTyped = 10'000;
  constexpr int kTypeAhead = 4096;
  std::string typed;
  for (int i = 0; i < kTyped; ++i) typed += static_cast<char>('a' + i % 26);
  Type(typed);
  device_->SleepUntil(screen_, device_->ClockSeconds() + 0.05);
  EXPECT_GE(Unread(), kTyped - kTypeAhead);
  EXPECT_LT(Unread(), kTyped);
  CloseTyping();
  std::string got;
  for (Key key = Wait(); key.name != KeyName::EndOfInput; key = Wait()) {
    got += static_cast<char>(key.code);
  }
  EXPECT_EQ(got, typed);
}

TEST_F(PipeKeyboard, DiscardingThrowsAwayWhatWasTypedButNotWhatComesAfter) {
  Type("abc");
  device_->SleepUntil(screen_, device_->ClockSeconds() + 0.02);  // "a" may be decoded already
  Type("de");
  device_->DiscardPendingKeys();
  Type("f");
  EXPECT_EQ(Wait(), Key::Char('f'));
}

TEST_F(PipeKeyboard, ALoneEscIsTheEscKeyOnceNoMoreBytesFollow) {
  Type("\x1b");
  EXPECT_EQ(Wait(), Key::Char(27));
  Type("\x1b[A");
  EXPECT_EQ(Wait(), Key::Named(KeyName::Up));
}

// A pseudo-terminal as keyboard and screen, its output read as it comes.
class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 20;
    size.ws_col = 60;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    reader_ = std::thread([this] { ReadScreen(); });
    TerminalSettings settings;
    settings.input = slave_;
    settings.output = slave_;
    device_ = StartTerminal(settings);
  }
  void TearDown() override {
    device_.reset();
    close(slave_);
    reader_.join();  // the master reads end of file once the slave is closed
    close(master_);
  }

  void ReadScreen() {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return;
      std::lock_guard lock(mutex_);
      shown_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Whether the text comes within the limit (0: is there now), after the
  // first `from` bytes.
  bool ShownWithin(const std::string& text, std::chrono::milliseconds limit, std::size_t from = 0) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (shown_.find(text, from) != std::string::npos) return true;
      }
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(5ms);
    }
  }
  std::size_t ShownSoFar() {
    std::lock_guard lock(mutex_);
    return shown_.size();
  }
  void Resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
    // This terminal is not the process's controlling one: the signal that a
    // window manager's resize brings is sent by hand.
    kill(getpid(), SIGWINCH);
  }

  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::string shown_;
  Screen screen_;
  std::unique_ptr<ConsoleDevice> device_;
};

// While the window is too small the notice stands and no key is answered;
// once it is large enough the screen is painted and the key typed meanwhile
// is read.
TEST_F(PseudoTerminal, ATooSmallWindowShowsTheNoticeAndKeepsTheKeys) {
  screen_.MoveCursor(1, 1);
  screen_.WriteText("SCREEN-MODEL");
  ASSERT_EQ(write(master_, "x", 1), 1);
  std::atomic<bool> answered = false;
  Key key;
  std::thread waiting([&] {
    key = device_->WaitKey(screen_, CursorShape::Hidden);
    answered = true;
  });
  EXPECT_TRUE(ShownWithin("Please enlarge the window to at least 80 x 24.", 2s));
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(answered);
  EXPECT_FALSE(ShownWithin("SCREEN-MODEL", 0ms));
  Resize(24, 80);
  waiting.join();
  EXPECT_EQ(key, Key::Char('x'));
  EXPECT_TRUE(ShownWithin("SCREEN-MODEL", 2s));
}

// After the window changed size the first frame erases the whole screen in
// the default colours before it paints (alacritty leaves grown rows in its
// palette's black after an ED from the home).
TEST_F(PseudoTerminal, TheFrameAfterAResizeStartsWithAWholeClearInTheDefaultColours) {
  screen_.MoveCursor(1, 1);
  screen_.WriteText("SCREEN-MODEL");
  Resize(25, 80);
  device_->SleepUntil(screen_, device_->ClockSeconds() + 0.01);
  ASSERT_TRUE(ShownWithin("SCREEN-MODEL", 2s));
  std::this_thread::sleep_for(50ms);  // the reader has all of that frame
  const std::size_t before = ShownSoFar();
  Resize(30, 100);
  device_->SleepUntil(screen_, device_->ClockSeconds() + 0.01);
  EXPECT_TRUE(ShownWithin("\x1b[0m\x1b[2J", 2s, before));
  EXPECT_TRUE(ShownWithin("SCREEN-MODEL", 2s, before));
}

// A pause begun while the window is too small to show the screen counts
// from when the screen is first shown whole: the title is seen for its
// time once the window has grown.
TEST_F(PseudoTerminal, APauseBegunInATooSmallWindowCountsFromWhenTheScreenShows) {
  Console console(std::move(device_));
  console.MoveCursor(1, 1);
  console.WriteText("SCREEN-MODEL");
  std::atomic<bool> over = false;
  std::chrono::steady_clock::time_point ended;
  std::thread pausing([&] {
    console.Pause(0.3F);
    ended = std::chrono::steady_clock::now();
    over = true;
  });
  EXPECT_TRUE(ShownWithin("Please enlarge the window to at least 80 x 24.", 2s));
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(over) << "the pause went by under the notice";
  const auto grown = std::chrono::steady_clock::now();
  Resize(25, 80);
  pausing.join();
  EXPECT_TRUE(ShownWithin("SCREEN-MODEL", 2s));
  // The clock's hundredths may start the pause up to one early.
  EXPECT_GE(ended - grown, 290ms);
}

// The printer wrote over the screen: the frame after it paints every cell
// again, where an unchanged screen would otherwise send nothing.
TEST(TerminalScreen, AfterTheScreenIsWrittenOverTheNextFrameRepaintsIt) {
  int keys[2];
  int frames[2];
  ASSERT_EQ(pipe(keys), 0);
  ASSERT_EQ(pipe2(frames, O_NONBLOCK), 0);
  TerminalSettings settings;
  settings.input = keys[0];
  settings.output = frames[1];
  std::unique_ptr<ConsoleDevice> device = StartTerminal(settings);
  auto sent = [&] {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(frames[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    return bytes;
  };
  Screen screen;
  screen.MoveCursor(5, 3);
  screen.WriteText("DRAWN");
  device->Show(screen);
  EXPECT_NE(sent().find("DRAWN"), std::string::npos);
  device->Show(screen);
  EXPECT_EQ(sent().find("DRAWN"), std::string::npos);
  device->ScreenWrittenOver();
  device->Show(screen);
  EXPECT_NE(sent().find("DRAWN"), std::string::npos);
  device.reset();
  for (int fd : {keys[0], keys[1], frames[0], frames[1]}) close(fd);
}

}  // namespace
}  // namespace lexiphon

namespace lexiphon {
namespace {

// LEXIPHON_RENDER_TRACE names a file the device appends each frame's trace
// to, once the frame is sent.
TEST(TerminalScreen, TheRenderTraceGoesToTheFileNamed) {
  char path[] = "/tmp/lexiphon-trace-XXXXXX";
  const int made = mkstemp(path);
  ASSERT_GE(made, 0);
  close(made);
  setenv("LEXIPHON_RENDER_TRACE", path, 1);
  TerminalSettings settings = SettingsFromEnvironment();
  unsetenv("LEXIPHON_RENDER_TRACE");
  EXPECT_EQ(settings.tracePath, path);
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  settings.input = keys[0];
  settings.output = open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::unique_ptr<ConsoleDevice> device = StartTerminal(settings);
  Screen screen;
  device->Show(screen);
  screen.WriteText("x");
  device->Show(screen);
  device.reset();
  std::string traced;
  char buffer[4096];
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;) traced.append(buffer, n);
  close(file);
  unlink(path);
  for (int fd : {keys[0], keys[1], settings.output}) close(fd);
  EXPECT_TRUE(traced.starts_with("frame 1:\n  all after a clear")) << traced;
  EXPECT_NE(traced.find("frame 2:\n  as it stands "), std::string::npos) << traced;
}

}  // namespace
}  // namespace lexiphon
