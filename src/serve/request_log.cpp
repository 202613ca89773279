/*
 * Turns one answered request into a line of text, which LogLine builds whole before Write hands it
 * to the descriptor. A missing method or path becomes "-", so the fields keep their places.
 */
#include "serve/request_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/shown_text.h"

namespace lexiphon {
namespace {

constexpr std::size_t kLongestLoggedPath = 200;

}  // namespace

std::string LogLine(std::string_view method, std::string_view path, int status,
                    std::chrono::steady_clock::duration took) {
  std::string line = method.empty() ? "-" : Printable(method.substr(0, 16));
  line += ' ';
  if (path.empty()) {
    line += '-';
  } else if (path.size() > kLongestLoggedPath) {
    // The cut is made on the bytes as they came, before Printable: a path of 201 bytes shows its
    // first 200 and "...".
    line += Printable(path.substr(0, kLongestLoggedPath)) + "...";
  } else {
    line += Printable(path);
  }
  char tail[48];
  const double milliseconds = std::chrono::duration<double, std::milli>(took).count();
  // Status 200 after 1.5 ms ends the line with " 200 1.500 ms".
  std::snprintf(tail, sizeof tail, " %d %.3f ms\n", status, milliseconds);
  return line + tail;
}

void RequestLog::Write(std::string_view method, std::string_view path, int status,
                       std::chrono::steady_clock::duration took) const {
  const std::string line = LogLine(method, path, status, took);
  // A log that cannot be written loses the line, never the answer.
  while (::write(descriptor_, line.data(), line.size()) < 0 && errno == EINTR) {
  }
}

}  // namespace lexiphon
