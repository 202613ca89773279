// What lexiphon serve does with whatever bytes a client sends: the framing
// must find the same end of the request whether the bytes come at once or
// in pieces, never past the bytes there are; and a request it lets through
// must come back from the HTTP library and the API as one whole response.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "serve/exchange.h"
#include "serve/request_framing.h"

namespace {

using lexiphon::Framing;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

struct Server {
  Server() : page(lexiphon::WordsRequest{}), api(words, page), log(1), exchange(api, log) {
    char path[] = "/tmp/lexiphon-fuzz-words-XXXXXX";
    const int fd = mkstemp(path);
    const std::string text = "war\nzap\nflowers\nflower\npaint\npainter\na\ni\n";
    Check(fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
    close(fd);
    lexiphon::ServeOptions options;
    options.dictionary = path;
    Check(lexiphon::LoadServedWords(options, words).error.empty());
    unlink(path);
    // The log's lines go nowhere.
    Check(std::freopen("/dev/null", "w", stdout) != nullptr);
  }
  lexiphon::ServedWords words;
  lexiphon::Page page;
  lexiphon::Api api;
  lexiphon::RequestLog log;
  lexiphon::Exchange exchange;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Server server;
  if (size == 0) return 0;
  // The first byte says how the rest arrives: pieces of that many bytes.
  const std::size_t piece = data[0] % 64 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Framing whole = lexiphon::RequestFramer().Frame(bytes);
  lexiphon::RequestFramer framer;
  Framing pieces;
  for (std::size_t end = std::min(piece, bytes.size());;
       end = std::min(end + piece, bytes.size())) {
    pieces = framer.Frame(bytes.substr(0, end));
    if (pieces.state != Framing::State::Incomplete || end == bytes.size()) break;
  }
  Check(whole.state == pieces.state);
  if (whole.state == Framing::State::Refused) {
    Check(whole.status == pieces.status);
    Check(whole.status == 400 || whole.status == 411 || whole.status == 413 ||
          whole.status == 414 || whole.status == 431);
    return 0;
  }
  if (whole.state != Framing::State::Complete) return 0;
  Check(whole.length == pieces.length && whole.headLength == pieces.headLength);
  Check(whole.headLength <= whole.length && whole.length <= bytes.size());
  const lexiphon::Exchanged exchanged = server.exchange.Respond(
      bytes.substr(0, whole.length), whole.headLength, false, {"127.0.0.1", 1, "127.0.0.1", 2});
  Check(std::string_view(exchanged.response).starts_with("HTTP/1.1 "));
  Check(exchanged.response.find("\r\n\r\n") != std::string::npos);
  return 0;
}
