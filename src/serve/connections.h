// The server's one thread of sockets: it accepts connections, gathers each
// request whole (refusing what is too long or too slow), hands whole
// requests to the workers and sends their responses, all without blocking,
// so that a slow or idle client holds no worker and no other client. Every
// connection has a deadline: its next request must start within the idle
// time, arrive whole within the request time, and its response be taken
// within the send time.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "serve/exchange.h"
#include "serve/request_framing.h"
#include "serve/serve_options.h"
#include "serve/worker_pool.h"

namespace lexiphon {

struct ConnectionLimits {
  std::chrono::milliseconds idle{5000};      // before a request's first byte
  std::chrono::milliseconds request{10000};  // from its first byte to its last
  std::chrono::milliseconds send{10000};     // for its response to be taken
  std::chrono::milliseconds linger{2000};    // reading what follows a refused request
  std::size_t connections = 512;             // open at once; more are turned away
  int requestsPerConnection = 1000;
};

class Connections {
 public:
  Connections(const Exchange& exchange, const RequestLog& log, int workers,
              ConnectionLimits limits = {});
  ~Connections();
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;

  // Binds and listens; the message when it cannot.
  std::string Listen(const ListenAddress& address);
  int port() const { return port_; }

  // Serves until `stop` is readable (a signalfd for SIGINT and SIGTERM):
  // then takes no new connection or request, sends the answers of the
  // requests already taken, and returns. Returns the message of a failure
  // that ends it early, or empty.
  std::string Run(int stop);

 private:
  using Clock = std::chrono::steady_clock;
  struct Connection;

  void Accept();
  void Readable(Connection& connection);
  void Gathered(Connection& connection);
  void Refuse(Connection& connection, int status, const std::string& message);
  void Answered(Done done);
  void Send(Connection& connection);
  void Close(Connection& connection);
  void Expire(Clock::time_point now);
  void StartDraining();
  void Watch(Connection& connection, std::uint32_t events);
  void SetDeadline(Connection& connection, Clock::time_point deadline);
  int Timeout(Clock::time_point now) const;

  const Exchange& exchange_;
  const RequestLog& log_;
  const ConnectionLimits limits_;
  int epoll_ = -1;
  int wake_ = -1;
  int listen_ = -1;
  int port_ = 0;
  std::unique_ptr<WorkerPool> workers_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, std::unique_ptr<Connection>> connections_;
  std::set<std::pair<Clock::time_point, std::uint64_t>> deadlines_;
  bool draining_ = false;
  Clock::time_point acceptPausedUntil_{};
};

}  // namespace lexiphon
