// One line on the standard error for each request answered: its method, its
// path, the status and how long the answer took. Paths are shown as a
// terminal may show them, whatever bytes a client sent.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace lexiphon {

class RequestLog {
 public:
  explicit RequestLog(int descriptor) : descriptor_(descriptor) {}
  // Safe from every thread at once: each line is one write.
  void Write(std::string_view method, std::string_view path, int status,
             std::chrono::steady_clock::duration took) const;

 private:
  int descriptor_;
};

// The line itself, with its line end.
std::string LogLine(std::string_view method, std::string_view path, int status,
                    std::chrono::steady_clock::duration took);

}  // namespace lexiphon
