/*
 * Measures one HTTP request from the bytes received so far. Frame looks for line ends from where
 * the last call stopped; at the blank line HeadEnded reads the headers for the body's length, and
 * the result stays in head_, so later calls only compare sizes. The caller passes the growing
 * bytes of one request and calls Reset before the next. A refusal carries its HTTP status and
 * text, with both lengths left at 0.
 */
#include "serve/request_framing.h"

#include <algorithm>
#include <charconv>

namespace lexiphon {
namespace {

Framing Refused(int status, std::string message) {
  Framing framing;
  framing.state = Framing::State::Refused;
  framing.status = status;
  framing.message = std::move(message);
  return framing;
}

std::string_view WithoutCarriageReturn(std::string_view line) {
  return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

// Setting bit 0x20 makes ASCII letters equal in either case: 'C' (0x43) and 'c' (0x63) both give
// 0x63.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);
         });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

const std::string kTooLongHead = "the request's headers are longer than " +
                                 std::to_string(kLongestHead / 1024) + " KiB, or a line of them " +
                                 "than " + std::to_string(kLongestHeaderLine / 1024) + " KiB";

}  // namespace

std::size_t LeadingBlankLines(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n')) ++at;
  return at;
}

// "GET /api/words?number=5 HTTP/1.1" gives "GET" and "/api/words"; a line without a space is all
// method. An unfinished line is read as far as it goes, and both views point into `bytes`.
RequestLine ReadRequestLine(std::string_view bytes) {
  const std::string_view line = bytes.substr(0, bytes.find_first_of("\r\n"));
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return {line, {}};
  std::string_view target = line.substr(space + 1);
  target = target.substr(0, target.find(' '));
  return {line.substr(0, space), target.substr(0, target.find('?'))};
}

Framing RequestFramer::Frame(std::string_view bytes) {
  if (head_.headLength == 0) {
    for (; scanned_ < bytes.size(); ++scanned_) {
      if (bytes[scanned_] != '\n') continue;
      const std::string_view line =
          WithoutCarriageReturn(bytes.substr(lineStart_, scanned_ - lineStart_));
      if (lines_ == 0 && line.size() > kLongestRequestLine) {
        return Refused(414, "the request line is longer than " +
                                std::to_string(kLongestRequestLine) + " bytes");
      }
      lineStart_ = scanned_ + 1;
      // An empty first line does not end the head: it is counted as the request line.
      if (line.empty() && lines_ > 0) {
        head_ = HeadEnded(bytes.substr(0, lineStart_));
        if (head_.state == Framing::State::Refused) return head_;
        break;
      }
      // The request line counts too, so 101 lines pass and the 102nd is refused; the closing blank
      // line is not counted.
      if (line.size() > kLongestHeaderLine || ++lines_ > kMostHeaderLines + 1) {
        return Refused(431, kTooLongHead);
      }
    }
    if (head_.headLength == 0) {
      const std::size_t open = bytes.size() - lineStart_;
      // The extra byte leaves room for a '\r' whose '\n' has not come yet: 4097 open bytes may
      // still be a line of 4096.
      if (lines_ == 0 && open > kLongestRequestLine + 1) {
        return Refused(414, "the request line is longer than " +
                                std::to_string(kLongestRequestLine) + " bytes");
      }
      if (open > kLongestHeaderLine + 1 || bytes.size() > kLongestHead) {
        return Refused(431, kTooLongHead);
      }
      return {};
    }
  }
  Framing framing = head_;
  // Bytes past `length` may already be here and are not part of this request. With the whole body
  // in, there is nothing left to ask for with "100 Continue".
  if (bytes.size() >= framing.length) {
    framing.state = Framing::State::Complete;
    framing.expectsContinue = false;
  }
  return framing;
}

Framing RequestFramer::HeadEnded(std::string_view head) {
  // Frame checks the size only while the head is open, so a long head that ends within the bytes
  // of one call is caught here.
  if (head.size() > kLongestHead) return Refused(431, kTooLongHead);
  bool lengthGiven = false;
  std::size_t length = 0;
  bool expectsContinue = false;
  std::size_t start = head.find('\n') + 1;  // past the request line
  for (std::size_t end; (end = head.find('\n', start)) != std::string_view::npos; start = end + 1) {
    const std::string_view line = WithoutCarriageReturn(head.substr(start, end - start));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (SameName(name, "Transfer-Encoding")) {
      return Refused(411, "a body is taken with a Content-Length, not a Transfer-Encoding");
    }
    if (SameName(name, "Expect")) expectsContinue = SameName(value, "100-continue");
    if (!SameName(name, "Content-Length")) continue;
    // from_chars stops at the first character that is no digit and would take "12abc" as 12, so
    // the digits are checked first.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
      return Refused(400, "the Content-Length is no number");
    }
    std::size_t given = 0;
    const auto fault = std::from_chars(value.data(), value.data() + value.size(), given).ec;
    // 1048576 passes and 1048577 is refused, as is a number too big for size_t.
    if (fault == std::errc::result_out_of_range || given > kLongestBody) {
      return Refused(
          413, "the body is longer than " + std::to_string(kLongestBody / 1024 / 1024) + " MiB");
    }
    // Equal repeats are accepted; two different lengths would leave the end of the request in
    // doubt.
    if (lengthGiven && given != length) return Refused(400, "two Content-Lengths that differ");
    lengthGiven = true;
    length = given;
  }
  Framing framing;
  framing.headLength = head.size();
  framing.length = head.size() + length;
  framing.expectsContinue = expectsContinue && length > 0;
  return framing;
}

}  // namespace lexiphon
