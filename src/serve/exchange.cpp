#include "serve/exchange.h"

#include <httplib.h>

#include <chrono>

namespace lexiphon {
namespace {

using Clock = std::chrono::steady_clock;

// The library's side of a connection, over the bytes of one request and
// the bytes of its response.
class MemoryStream final : public httplib::Stream {
 public:
  MemoryStream(std::string_view in, const Peer& peer, std::string& out)
      : in_(in), peer_(peer), out_(out) {}

  bool is_readable() const override { return at_ < in_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    const std::size_t count = std::min(size, in_.size() - at_);
    in_.copy(ptr, count, at_);
    at_ += count;
    return static_cast<ssize_t>(count);
  }
  ssize_t write(const char* ptr, size_t size) override {
    out_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = peer_.address;
    port = peer_.port;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = peer_.localAddress;
    port = peer_.localPort;
  }
  // The worker never touches the socket: the connection sends the bytes.
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
  const Peer& peer_;
  std::string& out_;
};

// What one call knows while the library runs it, on its own thread.
struct Call {
  std::string_view body;
  Clock::time_point deadline;
  std::string method, path;
  int status = 0;
  bool unreadable = false;
};
thread_local Call* current = nullptr;

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

struct Reason {
  int status;
  std::string_view text;
};
constexpr Reason kReasons[] = {
    {400, "Bad Request"},        {408, "Request Timeout"}, {411, "Length Required"},
    {413, "Content Too Large"},  {414, "URI Too Long"},    {431, "Request Header Fields Too Large"},
    {503, "Service Unavailable"}};

}  // namespace

class Exchange::Library : public httplib::Server {
 public:
  Library(const Api& api, const RequestLog& log) : log_(log) {
    httplib::Headers headers;
    for (const auto& header : kSecurityHeaders) headers.emplace(header[0], header[1]);
    set_default_headers(std::move(headers));
    set_keep_alive_timeout(5);
    set_keep_alive_max_count(1000);
    // Every request is answered here, the API's routes and 404 and 405
    // alike: the library's own routing and file serving never run.
    set_pre_routing_handler([&api](const httplib::Request& request, httplib::Response& response) {
      const std::string host = request.get_header_value("Host");
      const std::string origin = request.get_header_value("Origin");
      const ApiRequest asked{request.method, request.path, request.params,
                             current->body,  host,         origin};
      ApiAnswer answer = api.Answer(asked, current->deadline);
      response.status = answer.status;
      response.set_content(std::move(answer.body), std::string(answer.contentType));
      response.set_header("Cache-Control", answer.cached ? "no-cache" : "no-store");
      if (!answer.allow.empty()) response.set_header("Allow", std::string(answer.allow));
      return HandlerResponse::Handled;
    });
    // What the library refuses itself (a request line it cannot read)
    // gets a body like the API's errors.
    set_error_handler(HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
      if (!response.body.empty()) return HandlerResponse::Unhandled;
      const ApiAnswer answer =
          ErrorAnswer(response.status, "the request is not one that HTTP/1.1 reads");
      response.set_content(answer.body, std::string(answer.contentType));
      response.set_header("Cache-Control", "no-store");
      current->unreadable = response.status == 400;
      return HandlerResponse::Handled;
    }));
    set_logger([](const httplib::Request& request, const httplib::Response& response) {
      current->method = request.method;
      current->path = request.path;
      current->status = response.status;
    });
  }

  Exchanged Respond(std::string_view request, std::size_t headLength, bool last, const Peer& peer) {
    const Clock::time_point start = Clock::now();
    Call call{request.substr(headLength), start + kAnswerTime, {}, {}, 0};
    current = &call;
    Exchanged exchanged;
    MemoryStream stream(request, peer, exchanged.response);
    process_request(stream, last, exchanged.close, [](httplib::Request& asked) {
      asked.body = current->body;
      // The answers go out as they are: compressing them would cost more
      // than it saves on the way to a browser nearby, and a server farther
      // away stands behind a web server that compresses.
      asked.headers.erase("Accept-Encoding");
    });
    current = nullptr;
    // After a request that could not be read, where the next one starts is
    // not known either: the connection ends.
    if (call.unreadable) {
      exchanged = {RefusalResponse(400, "the request is not one that HTTP/1.1 reads"), true};
    }
    // The connection sends "100 Continue" itself, as soon as the head is
    // in; the body is here now.
    if (std::string_view(exchanged.response).starts_with(kContinue)) {
      exchanged.response.erase(0, kContinue.size());
    }
    log_.Write(call.method, call.path, call.status, Clock::now() - start);
    return exchanged;
  }

 private:
  const RequestLog& log_;
};

Exchange::Exchange(const Api& api, const RequestLog& log)
    : library_(std::make_unique<Library>(api, log)) {}

Exchange::~Exchange() = default;

Exchanged Exchange::Respond(std::string_view request, std::size_t headLength, bool last,
                            const Peer& peer) const {
  return library_->Respond(request, headLength, last, peer);
}

std::string RefusalResponse(int status, std::string_view message) {
  std::string_view reason = "Error";
  for (const Reason& known : kReasons) {
    if (known.status == status) reason = known.text;
  }
  const ApiAnswer answer = ErrorAnswer(status, message);
  std::string response = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  response += "Content-Type: " + std::string(answer.contentType) + "\r\n";
  response += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
  response += "Connection: close\r\nCache-Control: no-store\r\n";
  for (const auto& header : kSecurityHeaders) {
    response += std::string(header[0]) + ": " + std::string(header[1]) + "\r\n";
  }
  return response + "\r\n" + answer.body;
}

}  // namespace lexiphon
