// Where a connection's next request ends, found as its bytes arrive and
// before any worker sees it: the head up to its blank line, then as many
// bytes of body as its Content-Length says. What is too long is refused
// here, as soon as it is known to be, so that no request a worker takes
// can be larger than these limits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lexiphon {

inline constexpr std::size_t kLongestRequestLine = 4096;
inline constexpr std::size_t kLongestHeaderLine = 8192;
inline constexpr std::size_t kLongestHead = 16384;
inline constexpr std::size_t kMostHeaderLines = 100;
inline constexpr std::size_t kLongestBody = 1024 * 1024;

struct Framing {
  enum class State { Incomplete, Complete, Refused };
  State state = State::Incomplete;
  std::size_t headLength = 0;    // with its blank line; 0 while the head is incomplete
  std::size_t length = 0;        // Complete: the head and the body
  bool expectsContinue = false;  // the head asks for "100 Continue" before the body
  int status = 0;                // Refused: 400, 411, 413, 414 or 431
  std::string message;           // Refused: why, for the client
};

// Frames one request at a time; each call gets every byte of the request
// so far (from its first byte) and searches only those it has not seen.
class RequestFramer {
 public:
  Framing Frame(std::string_view bytes);
  // For the next request, whose first byte is at the start again.
  void Reset() { *this = RequestFramer(); }

 private:
  Framing HeadEnded(std::string_view head);

  std::size_t scanned_ = 0;    // bytes searched for line ends
  std::size_t lineStart_ = 0;  // where the line being read starts
  std::size_t lines_ = 0;      // lines of the head so far, the request line first
  Framing head_;               // once the head has ended
};

// The empty lines that may come before a request (after a body, some
// clients send one more CRLF): how many bytes of them start `bytes`.
std::size_t LeadingBlankLines(std::string_view bytes);

// The method and the path (without the query) of a request line, for the
// log of a request that no worker answers; empty where there are none.
struct RequestLine {
  std::string_view method, path;
};
RequestLine ReadRequestLine(std::string_view bytes);

}  // namespace lexiphon
