// The start-up guard of descriptors 0 to 2, in a child process whose
// descriptors the test may close.
#include "console/channels/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>

namespace lexiphon {
namespace {

bool IsNullDevice(int file) {
  struct stat info {};
  return ::fstat(file, &info) == 0 && S_ISCHR(info.st_mode) && major(info.st_rdev) == 1 &&
         minor(info.st_rdev) == 3;
}

// Runs the guard in a child with the given descriptors closed; the child's
// exit status is 0 when each closed one became /dev/null, was reported
// closed, and the next opening got a number above 2.
int GuardedChild(std::initializer_list<int> closing) {
  const pid_t child = ::fork();
  if (child == 0) {
    for (int file : closing) ::close(file);
    const StandardDescriptors guarded = GuardStandardDescriptors();
    int wrong = 0;
    for (int file = 0; file < 3; ++file) {
      const bool closed = std::find(closing.begin(), closing.end(), file) != closing.end();
      if (guarded.closed[file] != closed) wrong |= 1;
      if (closed && !IsNullDevice(file)) wrong |= 2;
    }
    if (guarded.unguarded) wrong |= 4;
    const int next = ::open("/dev/null", O_RDONLY);
    if (next < 3) wrong |= 8;
    ::_exit(wrong);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardDescriptors, EachClosedOneBecomesTheNullDevice) {
  EXPECT_EQ(GuardedChild({}), 0);
  EXPECT_EQ(GuardedChild({0}), 0);
  EXPECT_EQ(GuardedChild({1}), 0);
  EXPECT_EQ(GuardedChild({2}), 0);
  EXPECT_EQ(GuardedChild({0, 2}), 0);
  EXPECT_EQ(GuardedChild({0, 1, 2}), 0);
}

}  // namespace
}  // namespace lexiphon
