// Every system call on files and devices goes through a Host, so that tests
// can fail any call with any errno, or store fewer bytes than asked.
#pragma once

namespace lexiphon {

class Host {
 public:
  virtual ~Host() = default;
};

}  // namespace lexiphon

#include <memory>

namespace lexiphon {
// The host that makes the real system calls.
std::unique_ptr<Host> MakeSystemHost();
}  // namespace lexiphon
