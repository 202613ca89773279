// What the server does with bytes before and after the API: where a
// request ends as its bytes arrive (in one piece or a byte at a time), what
// is refused as too long and with which status, and the response that the
// HTTP library makes of an answer, with the headers that every response
// carries and one line of log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "serve/exchange.h"
#include "serve/request_framing.h"
#include "serve/request_log.h"
#include "support/command_runs.h"

namespace lexiphon {
namespace {

using State = Framing::State;

// Frames the bytes as they would arrive one at a time; the first result
// that is not Incomplete, or the last.
Framing FrameByteByByte(std::string_view bytes) {
  // One framer serves the whole request, and each call gets all bytes so far, not just the new
  // one. Empty input never enters the loop and gives a default Framing.
  RequestFramer framer;
  Framing framing;
  for (std::size_t end = 1; end <= bytes.size(); ++end) {
    framing = framer.Frame(bytes.substr(0, end));
    if (framing.state != State::Incomplete) return framing;
  }
  return framing;
}

TEST(ServeFraming, WhereARequestEnds) {
  struct Case {
    std::string bytes;
    State state;
    std::size_t length;  // Complete: of the request; Refused: its status
  };
  const std::string get = "GET /health HTTP/1.1\r\nHost: h\r\n\r\n";
  // The lengths leave out what follows the request: the POST with 5551XY has a head of 48 bytes
  // and a body of 4, so it ends at 52 and XY belongs to the next one. A body of 1048576 bytes is
  // still allowed and merely waited for, and one byte more is refused from the header alone. Lines
  // that are too long are refused even when their end has not arrived.
  const Case cases[] = {
      {get, State::Complete, get.size()},
      {get + "GET /", State::Complete, get.size()},  // the next one, pipelined
      {"GET /health HTTP/1.1\nHost: h\n\n", State::Complete, 30},
      {"GET /health HTTP/1.1\r\nHost: h\r\n", State::Incomplete, 0},
      {"POST /api/rank HTTP/1.1\r\ncontent-length: 4\r\n\r\n555", State::Incomplete, 0},
      {"POST /api/rank HTTP/1.1\r\nContent-Length:  4 \r\n\r\n5551XY", State::Complete, 52},
      {"POST / HTTP/1.1\r\nContent-Length: 4\r\nContent-Length: 4\r\n\r\n5551", State::Complete,
       61},
      {"POST / HTTP/1.1\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\n", State::Refused, 400},
      {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", State::Refused, 400},
      {"POST / HTTP/1.1\r\nContent-Length: 0x10\r\n\r\n", State::Refused, 400},
      {"POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", State::Refused, 413},
      {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", State::Refused, 413},
      {"POST / HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n", State::Incomplete, 0},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n5551\r\n0\r\n\r\n",
       State::Refused, 411},
      {"GET /" + std::string(kLongestRequestLine, 'a') + " HTTP/1.1\r\n\r\n", State::Refused, 414},
      {"GET /" + std::string(kLongestRequestLine, 'a'), State::Refused, 414},
      {"GET / HTTP/1.1\r\nX: " + std::string(kLongestHeaderLine, 'a') + "\r\n\r\n", State::Refused,
       431},
      {"GET / HTTP/1.1\r\nX: " + std::string(kLongestHeaderLine, 'a'), State::Refused, 431},
  };
  for (const Case& c : cases) {
    // How the bytes are split on their way must not change the result, so both ways are held to
    // the same row of the table.
    for (bool byteByByte : {false, true}) {
      RequestFramer framer;
      const Framing framing = byteByByte ? FrameByteByByte(c.bytes) : framer.Frame(c.bytes);
      EXPECT_EQ(framing.state, c.state) << c.bytes.substr(0, 60) << " " << byteByByte;
      // Picks the value that the table's length stands for in this state; an Incomplete framing
      // has none and counts as 0.
      const std::size_t got = c.state == State::Refused ? static_cast<std::size_t>(framing.status)
                              : c.state == State::Complete ? framing.length
                                                           : 0;
      EXPECT_EQ(got, c.length) << c.bytes.substr(0, 60);
    }
  }
}

TEST(ServeFraming, HeadersTooManyOrTooLongInAll) {
  std::string many = "GET / HTTP/1.1\r\n";
  // Exactly as many header lines as allowed, so this head passes and the single line Y added to it
  // is refused.
  for (std::size_t i = 0; i < kMostHeaderLines; ++i) many += "X-" + std::to_string(i) + ": a\r\n";
  EXPECT_EQ(RequestFramer().Frame(many + "\r\n").state, State::Complete);
  EXPECT_EQ(RequestFramer().Frame(many + "Y: b\r\n\r\n").status, 431);
  // This head is never closed by an empty line, so the refusal has to come while more of it could
  // still arrive.
  std::string longHead = "GET / HTTP/1.1\r\n";
  while (longHead.size() <= kLongestHead) longHead += "X: " + std::string(4000, 'a') + "\r\n";
  EXPECT_EQ(FrameByteByByte(longHead).status, 431);
  EXPECT_EQ(RequestFramer().Frame(longHead).status, 431);
}

TEST(ServeFraming, ContinueIsAskedForOnlyBeforeABody) {
  const std::string head = "POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n";
  RequestFramer framer;
  // The head is complete and its three bytes of body are missing, which is the one moment when the
  // client waits to be told to go on.
  EXPECT_TRUE(framer.Frame(head).expectsContinue);
  // The same framer, now with the body: a client that has already sent it must not be asked again.
  // A length of 0, below, leaves nothing to ask for.
  const Framing whole = framer.Frame(head + "555");
  EXPECT_EQ(whole.state, State::Complete);
  EXPECT_FALSE(whole.expectsContinue);
  EXPECT_FALSE(RequestFramer()
                   .Frame("POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 0\r\n\r\n")
                   .expectsContinue);
}

TEST(ServeFraming, RequestLinesAndBlankLinesBefore) {
  // The result counts bytes, not lines: two empty lines of two bytes each make 4.
  EXPECT_EQ(LeadingBlankLines("\r\n\r\nGET /"), 4u);
  EXPECT_EQ(LeadingBlankLines("GET /"), 0u);
  const RequestLine line = ReadRequestLine("GET /api/words?number=5 HTTP/1.1\r\nHost: h\r\n");
  EXPECT_EQ(line.method, "GET");
  EXPECT_EQ(line.path, "/api/words");
  // A line that has no path gives an empty one instead of an error, so a caller can still use the
  // result.
  EXPECT_EQ(ReadRequestLine("GARBAGE").path, "");
}

// The log's lines, read from a pipe.
class LogPipe {
 public:
  // Without O_NONBLOCK a Read from an empty pipe would hang the test; with it, read fails at once
  // and Read returns an empty string.
  LogPipe() { EXPECT_EQ(::pipe2(fds_, O_NONBLOCK), 0); }
  ~LogPipe() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  int writer() const { return fds_[1]; }
  // Takes what the pipe holds, up to 4096 bytes, and removes it, so that the next call sees only
  // lines logged since.
  std::string Read() {
    char buffer[4096];
    const ssize_t got = ::read(fds_[0], buffer, sizeof buffer);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : "";
  }

 private:
  int fds_[2] = {-1, -1};
};

struct Exchanging {
  // Members are set up in the order they are declared, each one before those that use it. The
  // words are loaded only in the body, after the Api was built over them, which works because the
  // Api refers to this member instead of copying it. Reordering the members would break the chain.
  Exchanging() : page(WordsRequest{}), api(words, page), log(pipe.writer()), exchange(api, log) {
    ServeOptions options;
    options.dictionary = dictionary.path();
    EXPECT_EQ(LoadServedWords(options, words).error, "");
  }
  // Frames the request first, as its end and the length of its head have to be known before the
  // exchange. The request must be complete. With last set, the connection is to end after this
  // answer even if the client did not ask for that.
  Exchanged Respond(const std::string& request, bool last = false) {
    const Framing framing = RequestFramer().Frame(request);
    EXPECT_EQ(framing.state, State::Complete) << request;
    return exchange.Respond(std::string_view(request).substr(0, framing.length), framing.headLength,
                            last, Peer{"127.0.0.1", 5000, "127.0.0.1", 8080});
  }

  // Both words are dialled 927, so that number has two readings of equal cost.
  testing::DictionaryFile dictionary{"war\nzap\n"};
  ServedWords words;
  Page page;
  Api api;
  LogPipe pipe;
  RequestLog log;
  Exchange exchange;
};

std::string HeadOf(const std::string& response) {
  // The 4 keeps the empty line, so that even the last header ends in a line end that a search can
  // include. A response without an empty line would give npos + 4, which wraps round to 3 and
  // leaves three characters.
  return response.substr(0, response.find("\r\n\r\n") + 4);
}

TEST(ServeExchange, TheLibraryWritesTheAnswer) {
  Exchanging exchanging;
  // %37 is the character 7, so the API has to see 927. The client offers gzip and br, because only
  // then does the missing Content-Encoding below prove anything.
  const Exchanged words = exchanging.Respond(
      "GET /api/words?number=92%37 HTTP/1.1\r\nHost: h\r\nAccept-Encoding: gzip, br\r\n\r\n");
  const std::string head = HeadOf(words.response);
  EXPECT_TRUE(head.starts_with("HTTP/1.1 200 OK\r\n")) << head;
  for (const char* header :
       {"Content-Type: application/json\r\n", "Content-Security-Policy: default-src 'self'\r\n",
        "X-Content-Type-Options: nosniff\r\n", "Cross-Origin-Resource-Policy: same-origin\r\n",
        "Cache-Control: no-store\r\n", "Keep-Alive: timeout=5, max=1000\r\n"}) {
    EXPECT_NE(head.find(header), std::string::npos) << header << head;
  }
  // Never compressed, never a header that opens the server to other sites.
  EXPECT_EQ(head.find("Content-Encoding"), std::string::npos) << head;
  EXPECT_EQ(head.find("Access-Control"), std::string::npos) << head;
  EXPECT_TRUE(words.response.ends_with(
      R"({"number":"927","readings":[{"cost":9,"reading":"WAR"},{"cost":9,"reading":"ZAP"}]})"))
      << words.response;
  EXPECT_FALSE(words.close);
  // The query is not logged. The last character compared is the first digit of the time, so the
  // answer has to take less than a millisecond.
  EXPECT_EQ(exchanging.pipe.Read().substr(0, 20), "GET /api/words 200 0");
}

TEST(ServeExchange, BodiesHeadsAndTheConnectionsEnd) {
  Exchanging exchanging;
  // The body is 3 + 1 + 4 = 8 bytes. 0101 has no reading and shows up neither in ranked nor in
  // errors, and 927 gives one reading, not both.
  const Exchanged rank = exchanging.Respond(
      "POST /api/rank HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 8\r\n\r\n"
      "927\n0101");
  EXPECT_TRUE(rank.response.starts_with("HTTP/1.1 200 OK\r\n")) << rank.response;
  EXPECT_TRUE(rank.response.ends_with(
      R"({"errors":[],"ranked":[{"cost":9,"number":"927","reading":"WAR"}]})"))
      << rank.response;

  // HEAD names the length that the body of a GET would have, 15, and then ends with the empty
  // line.
  const Exchanged head = exchanging.Respond("HEAD /health HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_TRUE(head.response.ends_with("\r\n\r\n")) << head.response;
  EXPECT_NE(head.response.find("Content-Length: 15\r\n"), std::string::npos) << head.response;

  const Exchanged closing =
      exchanging.Respond("GET /health HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(closing.close);
  EXPECT_NE(closing.response.find("Connection: close\r\n"), std::string::npos);
  // HTTP/1.0 closes unless asked otherwise, and it needs no Host header.
  EXPECT_TRUE(exchanging.Respond("GET /health HTTP/1.0\r\n\r\n").close);
  const Exchanged last = exchanging.Respond("GET /health HTTP/1.1\r\nHost: h\r\n\r\n", true);
  EXPECT_NE(last.response.find("Connection: close\r\n"), std::string::npos);
}

TEST(ServeExchange, WhatTheLibraryCannotRead) {
  Exchanging exchanging;
  // The framer finds the end of each of these, as Respond checks, because it does not judge the
  // method or the version. It is the library that refuses them.
  for (const char* request : {"BREW /pot HTTP/1.1\r\nHost: h\r\n\r\n",
                              "GET /health HTTP/9.9\r\nHost: h\r\n\r\n", "GET\r\n\r\n"}) {
    const Exchanged answer = exchanging.Respond(request);
    EXPECT_TRUE(answer.response.starts_with("HTTP/1.1 400 Bad Request\r\n")) << request;
    EXPECT_TRUE(
        answer.response.ends_with(R"({"error":"the request is not one that HTTP/1.1 reads"})"))
        << answer.response;
    EXPECT_NE(answer.response.find("Content-Security-Policy"), std::string::npos);
    // Where the next request would start is not known: the connection ends.
    EXPECT_TRUE(answer.close) << request;
    EXPECT_NE(answer.response.find("Connection: close\r\n"), std::string::npos);
  }
  // A path with bytes that no terminal should see is logged as text.
  exchanging.pipe.Read();
  // The path is decoded before it is logged: the escape byte and the stray C3 each become a
  // question mark, while %28 is a plain parenthesis and stays.
  exchanging.Respond("GET /%1B[2J%C3%28 HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_EQ(exchanging.pipe.Read().substr(0, 18), "GET /?[2J?( 404 0.");
}

TEST(ServeExchange, TheOriginIsHeldAgainstTheHost) {
  Exchanging exchanging;
  // Left open after the header's name, so that each check adds its origin and the empty line that
  // ends the head.
  const std::string request = "GET /health HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nOrigin: ";
  EXPECT_TRUE(exchanging.Respond(request + "http://127.0.0.1:8080\r\n\r\n")
                  .response.starts_with("HTTP/1.1 200 "));
  EXPECT_TRUE(exchanging.Respond(request + "http://example.com\r\n\r\n")
                  .response.starts_with("HTTP/1.1 403 "));
}

TEST(ServeExchange, ARefusalIsACompleteResponse) {
  // Made without an Api or an Exchange, so it can answer a request that the framer refused before
  // there was anything to pass on.
  const std::string response = RefusalResponse(413, "the body is longer than 1 MiB");
  EXPECT_TRUE(response.starts_with("HTTP/1.1 413 Content Too Large\r\n"));
  const std::string body = R"({"error":"the body is longer than 1 MiB"})";
  EXPECT_NE(response.find("Content-Length: " + std::to_string(body.size()) + "\r\n"),
            std::string::npos);
  EXPECT_NE(response.find("Connection: close\r\n"), std::string::npos);
  EXPECT_NE(response.find("X-Content-Type-Options: nosniff\r\n"), std::string::npos);
  EXPECT_TRUE(response.ends_with("\r\n\r\n" + body));
}

TEST(ServeLog, OneLineARequestWhateverItsPath) {
  using std::chrono::microseconds;
  EXPECT_EQ(LogLine("GET", "/api/words", 200, microseconds(1234)), "GET /api/words 200 1.234 ms\n");
  // An empty method or path is logged as a dash, so that each line keeps its number of fields.
  EXPECT_EQ(LogLine("", "", 408, microseconds(0)), "- - 408 0.000 ms\n");
  // A raw line end in the path would split the entry in two, so it becomes a question mark, like
  // the byte 9B.
  EXPECT_EQ(LogLine("GET", "/a\nb\x9b", 404, microseconds(0)), "GET /a?b? 404 0.000 ms\n");
  // Only the first 200 of the 500 characters are kept, and three dots mark the cut.
  const std::string path(500, '/');
  EXPECT_EQ(LogLine("GET", path, 404, microseconds(0)),
            "GET " + path.substr(0, 200) + "... 404 0.000 ms\n");
}

}  // namespace
}  // namespace lexiphon
