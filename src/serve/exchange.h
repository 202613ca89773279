// One request and its response through the HTTP library, in memory: the
// library reads the request's head from the bytes that the connection
// gathered, the API answers, and the library writes the response into
// bytes that the connection then sends. No worker ever waits on a client.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "serve/api.h"
#include "serve/request_log.h"

namespace lexiphon {

// How long the API may work on one answer.
inline constexpr std::chrono::seconds kAnswerTime{10};

struct Peer {
  std::string address;
  int port = 0;
  std::string localAddress;
  int localPort = 0;
};

struct Exchanged {
  std::string response;
  bool close = false;  // the client asked for the connection to end with it
};

class Exchange {
 public:
  Exchange(const Api& api, const RequestLog& log);
  ~Exchange();
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // The response to a whole request: `request` holds its head (the first
  // headLength bytes) and its body. With `last`, the response ends the
  // connection. Safe from every worker at once.
  Exchanged Respond(std::string_view request, std::size_t headLength, bool last,
                    const Peer& peer) const;

 private:
  class Library;
  std::unique_ptr<Library> library_;
};

// A response made without the library, for a request refused before any
// worker sees it: the status, {"error": message}, and the end of the
// connection.
std::string RefusalResponse(int status, std::string_view message);

// The headers of every response: the page may use nothing but itself, and
// no other site's page may use what the server answers.
inline constexpr std::string_view kSecurityHeaders[][2] = {
    {"Content-Security-Policy", "default-src 'self'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Cross-Origin-Resource-Policy", "same-origin"},
};

}  // namespace lexiphon
