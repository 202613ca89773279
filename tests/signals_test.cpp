// The termination handlers' one decision, made in a child of the test (a
// death test), where the signals are real: a request after the first ends
// the program at once, unless a list file is open.
#include "console/tty/signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <cstdlib>

#include "console/program_end.h"

namespace lexiphon {
namespace {

bool Woken(const SignalWatch& watch) {
  pollfd pipe{watch.Descriptor(), POLLIN, 0};
  return poll(&pipe, 1, 0) == 1;
}

// The child's exit status is the request that the wait loop finds, or 1
// when the wait loop was never woken.
TEST(SignalWatchDeathTest, WhileAListFileIsOpenOnlyTheFirstRequestCounts) {
  EXPECT_EXIT(
      {
        SignalWatch watch;
        NoteListFileOpen(true);
        for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGHUP}) std::raise(signal);
        NoteListFileOpen(false);
        std::exit(Woken(watch) ? watch.Take().termination : 1);
      },
      ::testing::ExitedWithCode(SIGHUP), "");
}

TEST(SignalWatchDeathTest, WithNoListFileOpenASecondRequestEndsTheProgramAtOnce) {
  EXPECT_EXIT(
      {
        SignalWatch watch;
        std::raise(SIGHUP);
        std::raise(SIGTERM);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  // Once the file is closed, as before it was opened.
  EXPECT_EXIT(
      {
        SignalWatch watch;
        NoteListFileOpen(true);
        std::raise(SIGTERM);
        NoteListFileOpen(false);
        std::raise(SIGINT);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
}  // namespace lexiphon
