// Writing a whole buffer to real pipes: a reader that drains slowly, a
// descriptor left non-blocking, a reader gone, a signal in the middle.
#include "io/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace lexiphon {
namespace {

using namespace std::chrono_literals;

// More than a pipe holds, so that every write comes back short or full.
const std::string kBytes = [] {
  std::string bytes(256 * 1024, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}();

class Pipe : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(ends_), 0); }
  void TearDown() override {
    for (int end : ends_) {
      if (end >= 0) close(end);
    }
  }
  // Reads everything until the writing end is closed, after a pause.
  std::thread SlowReader(std::string& read) {
    return std::thread([this, &read] {
      std::this_thread::sleep_for(100ms);
      char chunk[4096];
      for (ssize_t n; (n = ::read(ends_[0], chunk, sizeof chunk)) > 0;) read.append(chunk, n);
    });
  }
  void CloseWritingEnd() {
    close(ends_[1]);
    ends_[1] = -1;
  }
  void MakeWritingEndNonBlocking() {
    ASSERT_EQ(fcntl(ends_[1], F_SETFL, fcntl(ends_[1], F_GETFL) | O_NONBLOCK), 0);
  }

  void ExpectEveryByteRead() {
    std::string read;
    std::thread reader = SlowReader(read);
    EXPECT_EQ(WriteAll(ends_[1], kBytes), 0);
    CloseWritingEnd();
    reader.join();
    EXPECT_TRUE(read == kBytes) << read.size() << " bytes read";
  }

  int ends_[2] = {-1, -1};
};

TEST_F(Pipe, EveryByteReachesASlowReader) { ExpectEveryByteRead(); }

// A descriptor left non-blocking by whoever made it: the writer waits.
TEST_F(Pipe, EveryByteReachesASlowReaderWithoutBlocking) {
  MakeWritingEndNonBlocking();
  ExpectEveryByteRead();
}

TEST_F(Pipe, AFullDescriptorGivesUpWhenAsked) {
  MakeWritingEndNonBlocking();
  EXPECT_EQ(WriteAll(ends_[1], kBytes, WhenFull::GiveUp), EAGAIN);
}

TEST_F(Pipe, AReaderGoneIsTheWritesError) {
  close(ends_[0]);
  ends_[0] = -1;
  auto* previous = std::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(WriteAll(ends_[1], "x"), EPIPE);
  std::signal(SIGPIPE, previous);
}

// A signal while the write waits for a full pipe: the write is asked again,
// unless the caller says the signal ends it.
class Interrupted : public Pipe {
 protected:
  void SetUp() override {
    Pipe::SetUp();
    struct sigaction action {};
    action.sa_handler = [](int) {};  // no SA_RESTART: the write returns EINTR
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous_), 0);
    // A timer that fires again and again until the write is done.
    itimerval every{{0, 20'000}, {0, 20'000}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
    signals_ = 0;
  }
  void TearDown() override {
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous_, nullptr);
    Pipe::TearDown();
  }
  static bool Count() {
    ++signals_;
    return false;
  }
  static bool Stop() {
    ++signals_;
    return true;
  }

  static inline int signals_ = 0;
  struct sigaction previous_ {};
};

TEST_F(Interrupted, TheWriteGoesOnAfterASignal) {
  std::string read;
  std::thread reader = SlowReader(read);
  EXPECT_EQ(WriteAll(ends_[1], kBytes, WhenFull::Wait, &Count), 0);
  CloseWritingEnd();
  reader.join();
  EXPECT_GT(signals_, 0) << "no signal came while the pipe was full";
  EXPECT_TRUE(read == kBytes) << read.size() << " bytes read";
}

TEST_F(Interrupted, ASignalEndsTheWriteWhenTheCallerSaysSo) {
  EXPECT_EQ(WriteAll(ends_[1], kBytes, WhenFull::Wait, &Stop), EINTR);
  EXPECT_EQ(signals_, 1);
}

}  // namespace
}  // namespace lexiphon
