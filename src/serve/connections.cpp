/*
 * One epoll loop moves each connection through its phases: it gathers bytes until a request is
 * whole, queues it as a Job for the worker pool, and sends the response that comes back as a Done.
 * An eventfd tells the loop that responses are ready, and an id, not a pointer, ties each to its
 * connection. Workers get copies of the request and the peer, so the maps of connections and
 * deadlines belong to the loop's thread and need no lock. Listen must succeed before Run, which
 * watches the listening socket.
 */
#include "serve/connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace lexiphon {
namespace {

// The epoll data of what is not a connection; connections count from 1.
constexpr std::uint64_t kListening = 0;
// The top two 64-bit values: ids count up from 1 and would not reach them.
constexpr std::uint64_t kWake = ~0ull;
constexpr std::uint64_t kStop = ~0ull - 1;

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// Also the measure for giving memory back: buffers that grew beyond four blocks, 64 KiB, are
// shrunk between requests.
constexpr std::size_t kReadBlock = 16 * 1024;
constexpr std::chrono::milliseconds kAcceptPause{100};

// The text starts empty, so a failed conversion gives an empty address.
std::string AddressText(const sockaddr_storage& address, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  } else {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  }
  return text;
}

// getpeername fails when the client is already gone; its address then stays empty and its port 0.
// The length is set again before the second call because the first one overwrites it.
Peer PeerOf(int fd) {
  Peer peer;
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    peer.address = AddressText(address, peer.port);
  }
  length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    peer.localAddress = AddressText(address, peer.localPort);
  }
  return peer;
}

// What goes out at once on a fresh socket, or not at all.
void SendNow(int fd, std::string_view bytes) {
  (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

// A kept connection goes round from Reading to Working to Sending and back to Reading. Lingering
// comes only after a refusal and ends in Close.
struct Connections::Connection {
  enum class Phase { Reading, Working, Sending, Lingering };

  std::uint64_t id = 0;
  int fd = -1;
  Peer peer;
  Phase phase = Phase::Reading;
  std::string in;   // from the first byte of the request being gathered
  std::string out;  // the response being sent
  // How much of `out` the socket has taken; Send goes on from here when the socket is writable
  // again.
  std::size_t sent = 0;
  RequestFramer framer;
  bool started = false;    // the request has its first byte
  bool continued = false;  // "100 Continue" was sent for it
  bool closeAfter = false;
  bool linger = false;  // after the response, read what the client still sends
  Clock::time_point startedAt{};
  // Requests handed to the workers; refused ones do not count.
  int served = 0;
  std::uint32_t events = 0;  // watched; 0: not in the epoll set
  // The same time as in this connection's entry in deadlines_, which is needed to find and erase
  // it. The zero time means no entry.
  Clock::time_point deadline{};
};

// The pool comes last because it is given the eventfd. A descriptor that could not be made is
// negative, and Listen reports it.
Connections::Connections(const Exchange& exchange, const RequestLog& log, int workers,
                         ConnectionLimits limits)
    : exchange_(exchange), log_(log), limits_(limits) {
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  workers_ = std::make_unique<WorkerPool>(exchange_, workers, wake_);
}

// After a full drain no connection is left and listen_ is -1; the closing here matters when Run
// ended early or never ran.
Connections::~Connections() {
  workers_.reset();  // before the descriptor they wake through
  for (auto& [id, connection] : connections_) ::close(connection->fd);
  if (listen_ >= 0) ::close(listen_);
  if (wake_ >= 0) ::close(wake_);
  if (epoll_ >= 0) ::close(epoll_);
}

std::string Connections::Listen(const ListenAddress& address) {
  // IPv6 hosts get brackets to set the port apart: ::1 and 8080 give "[::1]:8080".
  const std::string named =
      (address.v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
  sockaddr_storage socketAddress{};
  socklen_t length = 0;
  if (address.v6) {
    auto& v6 = reinterpret_cast<sockaddr_in6&>(socketAddress);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<std::uint16_t>(address.port));
    inet_pton(AF_INET6, address.host.c_str(), &v6.sin6_addr);
    length = sizeof v6;
  } else {
    auto& v4 = reinterpret_cast<sockaddr_in&>(socketAddress);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<std::uint16_t>(address.port));
    inet_pton(AF_INET, address.host.c_str(), &v4.sin_addr);
    length = sizeof v4;
  }
  if (epoll_ < 0 || wake_ < 0) return "cannot listen: " + std::string(std::strerror(errno));
  // Non-blocking, because Accept calls accept4 until nothing is left and must not hang on the last
  // call.
  listen_ = ::socket(socketAddress.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int on = 1;
  if (listen_ < 0 || ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::bind(listen_, reinterpret_cast<sockaddr*>(&socketAddress), length) != 0 ||
      ::listen(listen_, 128) != 0) {
    return "cannot listen on " + named + ": " + std::strerror(errno);
  }
  length = sizeof socketAddress;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&socketAddress), &length);
  // Read back from the socket, since for port 0 the kernel picks a free one and port() must give
  // that.
  AddressText(socketAddress, port_);
  return {};
}

std::string Connections::Run(int stop) {
  const auto add = [&](int fd, std::uint64_t data) {
    epoll_event event{};
    // Level-triggered: whatever a handler leaves unread is reported again in the next round.
    event.events = EPOLLIN;
    event.data.u64 = data;
    return ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) == 0;
  };
  if (!add(stop, kStop) || !add(wake_, kWake) || !add(listen_, kListening)) {
    return std::string("cannot wait for connections: ") + std::strerror(errno);
  }
  std::array<epoll_event, 64> events;
  while (!draining_ || !connections_.empty()) {
    const int ready = ::epoll_wait(epoll_, events.data(), events.size(), Timeout(Clock::now()));
    // After EINTR `ready` is -1, so no event is handled, but deadlines are still checked below.
    if (ready < 0 && errno != EINTR) return std::string("cannot wait: ") + std::strerror(errno);
    for (int i = 0; i < ready; ++i) {
      const std::uint64_t data = events[i].data.u64;
      if (data == kStop) {
        // Left unread, the signal would keep `stop` readable and the loop would spin while it
        // drains. Further signals during the drain are read and have no other effect.
        char signals[512];
        (void)::read(stop, signals, sizeof signals);
        if (!draining_) StartDraining();
      } else if (data == kWake) {
        // Reading sets the counter back to zero. It comes before TakeDone, so a wake that arrives
        // in between makes the eventfd readable again and is not lost.
        std::uint64_t count = 0;
        (void)::read(wake_, &count, sizeof count);
        for (Done& done : workers_->TakeDone()) Answered(std::move(done));
      } else if (data == kListening) {
        Accept();
      } else if (const auto found = connections_.find(data); found != connections_.end()) {
        // A connection closed earlier in this batch is no longer found by its id. Ids are not used
        // twice, while the kernel soon reuses descriptor numbers.
        Connection& connection = *found->second;
        if (connection.phase == Connection::Phase::Sending) {
          Send(connection);
        } else {
          Readable(connection);
        }
      }
    }
    // Deadlines are checked after the events, so a request whose last bytes came in this round is
    // served rather than refused.
    const Clock::time_point now = Clock::now();
    Expire(now);
    if (!draining_ && acceptPausedUntil_ != Clock::time_point{} && now >= acceptPausedUntil_) {
      acceptPausedUntil_ = {};
      add(listen_, kListening);
    }
  }
  return {};
}

void Connections::Accept() {
  for (;;) {
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // No descriptor for the next one: wait a little rather than spin
        // on a listening socket that stays readable.
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listen_, nullptr);
        acceptPausedUntil_ = Clock::now() + kAcceptPause;
        return;
      }
      // These errors concern one incoming connection or one call, not the listening socket, so the
      // next one is tried.
      if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
      return;  // EAGAIN: none left
    }
    // Accepted all the same, so that the client gets a 503 rather than waiting unanswered in the
    // backlog. The log entry has no method, path or duration, as no request was read.
    if (connections_.size() >= limits_.connections) {
      SendNow(fd, RefusalResponse(503, "the server has as many connections as it takes"));
      ::close(fd);
      log_.Write({}, {}, 503, {});
      continue;
    }
    // With Nagle's algorithm off, the small tail of a response does not wait for the client to
    // acknowledge what went before.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto connection = std::make_unique<Connection>();
    connection->id = nextId_++;
    connection->fd = fd;
    connection->peer = PeerOf(fd);
    Connection& added = *connections_.emplace(connection->id, std::move(connection)).first->second;
    Watch(added, EPOLLIN);
    SetDeadline(added, Clock::now() + limits_.idle);
  }
}

void Connections::Readable(Connection& connection) {
  char block[kReadBlock];
  // A few blocks at a time, so that one fast client cannot keep the
  // others waiting; the rest stays readable for the next round.
  for (int round = 0; round < 4; ++round) {
    const ssize_t got = ::recv(connection.fd, block, sizeof block, 0);
    // Once a request is whole, reading stops until its response is out, so a client that closes
    // only its sending side after the request still gets its answer.
    if (got == 0) return Close(connection);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return Close(connection);
    }
    // Dropped without moving the deadline: the linger time is a limit for the whole phase, however
    // much the client sends.
    if (connection.phase == Connection::Phase::Lingering) continue;
    connection.in.append(block, static_cast<std::size_t>(got));
    Gathered(connection);
    if (connection.phase != Connection::Phase::Reading) return;
  }
}

void Connections::Gathered(Connection& connection) {
  if (!connection.started) {
    // Blank lines alone do not start a request, nor do they extend the idle deadline.
    connection.in.erase(0, LeadingBlankLines(connection.in));
    if (connection.in.empty()) return;
    connection.started = true;
    connection.startedAt = Clock::now();
    SetDeadline(connection, connection.startedAt + limits_.request);
  }
  const Framing framing = connection.framer.Frame(connection.in);
  if (framing.state == Framing::State::Refused) {
    connection.linger = true;  // the client may still be sending what was refused
    return Refuse(connection, framing.status, framing.message);
  }
  if (framing.state == Framing::State::Incomplete) {
    if (framing.expectsContinue && !connection.continued) {
      connection.continued = true;
      SendNow(connection.fd, kContinue);
    }
    return;
  }
  Job job;
  job.connection = connection.id;
  // With 300 bytes gathered, a length of 200 and a head of 120, the job gets 200 bytes, 80 of them
  // body, and the last 100 stay as the start of the next request.
  job.request = connection.in.substr(0, framing.length);
  job.headLength = framing.headLength;
  // With a limit of 1000, the 1000th request raises `served` to 1000 and is told to end the
  // connection.
  job.last = draining_ || ++connection.served >= limits_.requestsPerConnection;
  job.peer = connection.peer;
  connection.in.erase(0, framing.length);
  connection.phase = Connection::Phase::Working;
  // While it works, nothing of the client is read, and its deadline is the
  // answer's own.
  Watch(connection, 0);
  // Without an entry, Expire cannot close the connection while a worker has its request.
  deadlines_.erase({connection.deadline, connection.id});
  connection.deadline = {};
  workers_->Push(std::move(job));
}

void Connections::Refuse(Connection& connection, int status, const std::string& message) {
  // Read before `in` is cleared, so that the log can name the method and path. What was gathered
  // is then dropped, as the connection ends with this response.
  const RequestLine line = ReadRequestLine(connection.in);
  log_.Write(line.method, line.path, status, Clock::now() - connection.startedAt);
  connection.in.clear();
  connection.out = RefusalResponse(status, message);
  connection.sent = 0;
  connection.closeAfter = true;
  connection.phase = Connection::Phase::Sending;
  SetDeadline(connection, Clock::now() + limits_.send);
  Send(connection);
}

void Connections::Answered(Done done) {
  const auto found = connections_.find(done.connection);
  if (found == connections_.end()) return;
  Connection& connection = *found->second;
  connection.out = std::move(done.exchanged.response);
  connection.sent = 0;
  // Asked again here, because draining may have begun after the job was queued.
  connection.closeAfter =
      done.exchanged.close || draining_ || connection.served >= limits_.requestsPerConnection;
  connection.phase = Connection::Phase::Sending;
  // Set before Send, which may finish at once and then either set the next deadline or destroy the
  // connection.
  SetDeadline(connection, Clock::now() + limits_.send);
  Send(connection);
}

// Tries the socket first and watches for EPOLLOUT only when its buffer is full. Partial progress
// does not move the deadline, so the whole response must be taken within the send time.
void Connections::Send(Connection& connection) {
  while (connection.sent < connection.out.size()) {
    const ssize_t sent = ::send(connection.fd, connection.out.data() + connection.sent,
                                connection.out.size() - connection.sent, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return Watch(connection, EPOLLOUT);
      return Close(connection);
    }
    connection.sent += static_cast<std::size_t>(sent);
  }
  connection.out.clear();
  if (connection.out.capacity() > 4 * kReadBlock) connection.out.shrink_to_fit();
  // While draining, the linger is skipped, and closeAfter, which Refuse has set, closes the
  // connection below.
  if (connection.linger && !draining_) {
    // Closing at once would throw away what the client still sends, and
    // with it, often, the response: read it for a while first.
    ::shutdown(connection.fd, SHUT_WR);
    connection.phase = Connection::Phase::Lingering;
    Watch(connection, EPOLLIN);
    SetDeadline(connection, Clock::now() + limits_.linger);
    return;
  }
  if (connection.closeAfter) return Close(connection);
  connection.phase = Connection::Phase::Reading;
  connection.framer.Reset();
  connection.started = false;
  connection.continued = false;
  if (connection.in.capacity() > 4 * kReadBlock && connection.in.size() < kReadBlock) {
    connection.in.shrink_to_fit();
  }
  Watch(connection, EPOLLIN);
  // Set before Gathered, which replaces it with the request deadline if the next request has
  // begun.
  SetDeadline(connection, Clock::now() + limits_.idle);
  // A request that came right behind the last one is already here.
  if (!connection.in.empty()) Gathered(connection);
}

void Connections::Close(Connection& connection) {
  deadlines_.erase({connection.deadline, connection.id});
  // Copied first, since erasing the map entry destroys the Connection that the reference names.
  const std::uint64_t id = connection.id;
  ::close(connection.fd);  // which takes it out of the epoll set too
  connections_.erase(id);
}

void Connections::Expire(Clock::time_point now) {
  while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
    const std::uint64_t id = deadlines_.begin()->second;
    // The set is ordered by time, so the first entry is the soonest. It is erased before anything
    // else, which lets the loop move on whatever becomes of the connection.
    deadlines_.erase(deadlines_.begin());
    const auto found = connections_.find(id);
    if (found == connections_.end()) continue;
    Connection& connection = *found->second;
    connection.deadline = {};
    // Only a request that has begun gets a 408. An idle client, one that does not take its
    // response and one whose linger time is over are closed without a word.
    if (connection.phase == Connection::Phase::Reading && connection.started) {
      Refuse(connection, 408,
             "the request did not arrive whole within " +
                 std::to_string(limits_.request.count() / 1000) + " s");
    } else {
      Close(connection);
    }
  }
}

void Connections::StartDraining() {
  draining_ = true;
  ::close(listen_);
  // Keeps the destructor from closing it again. If the listening socket also has an event in this
  // batch, accept4 fails on -1 and Accept returns.
  listen_ = -1;
  // Ids are collected first because Close erases from the map being walked.
  std::vector<std::uint64_t> idle;
  for (auto& [id, connection] : connections_) {
    if (connection->phase == Connection::Phase::Reading ||
        connection->phase == Connection::Phase::Lingering) {
      idle.push_back(id);
    } else {
      // Ends a Sending connection once its response is out; for a Working one, Answered decides
      // again from draining_.
      connection->closeAfter = true;
    }
  }
  for (std::uint64_t id : idle) Close(*connections_.at(id));
}

void Connections::Watch(Connection& connection, std::uint32_t events) {
  if (connection.events == events) return;
  epoll_event event{};
  event.events = events;
  event.data.u64 = connection.id;
  // For 0 the socket leaves the set instead of staying with an empty mask: epoll reports EPOLLHUP
  // and EPOLLERR unasked, and a client hanging up during the work would wake the loop again and
  // again.
  const int operation = events == 0              ? EPOLL_CTL_DEL
                        : connection.events == 0 ? EPOLL_CTL_ADD
                                                 : EPOLL_CTL_MOD;
  ::epoll_ctl(epoll_, operation, connection.fd, &event);
  connection.events = events;
}

void Connections::SetDeadline(Connection& connection, Clock::time_point deadline) {
  // Erasing the old entry keeps at most one per connection. With the zero time nothing matches and
  // nothing is erased.
  deadlines_.erase({connection.deadline, connection.id});
  connection.deadline = deadline;
  deadlines_.emplace(deadline, connection.id);
}

int Connections::Timeout(Clock::time_point now) const {
  Clock::time_point next = Clock::time_point::max();
  if (!deadlines_.empty()) next = deadlines_.begin()->first;
  if (acceptPausedUntil_ != Clock::time_point{}) next = std::min(next, acceptPausedUntil_);
  // Neither a deadline nor a pause is pending, so epoll_wait waits until an event comes.
  if (next == Clock::time_point::max()) return -1;
  if (next <= now) return 0;
  // Rounded up: 0.4 ms left becomes 1, where 0 would make the loop spin until the deadline passed.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
  // The cap of a minute keeps the value within an int. Waking early does no harm: Expire finds
  // nothing due and the loop waits again.
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), 60000));
}

}  // namespace lexiphon
