/*
 * Runs the server from its arguments to its exit status. RunServe reads the options, answers
 * --help, and otherwise calls Serve, which loads the words, blocks the stop signals, builds the
 * page, API, log and exchange, listens, and stays in Connections::Run until that returns. The
 * words are loaded before the signals are blocked, so Ctrl+C is not held back during a long load.
 */
#include "serve/serve_command.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <string>

#include "serve/api.h"
#include "serve/connections.h"
#include "serve/exchange.h"
#include "serve/page.h"
#include "serve/request_log.h"
#include "serve/serve_options.h"
#include "serve/served_words.h"

namespace lexiphon {
namespace {

constexpr std::string_view kHelp =
    "Usage: lexiphon serve [OPTIONS]\n"
    "\n"
    "Serves a web page and an API over HTTP: the readings of a number as one\n"
    "types it, its letter words a screen at a time, the digits that a text\n"
    "dials, and numbers ranked, the same answers as lexiphon words, list, number\n"
    "and rank. The dictionary is read once, at start. One line a request goes to\n"
    "the standard error; SIGINT or SIGTERM (Ctrl+C) ends it once the requests\n"
    "under way are answered.\n"
    "\n"
    "  --listen ADDRESS:PORT  where to listen (default 127.0.0.1:8080, this machine\n"
    "                         only); [::1]:8080, 0.0.0.0:8080 for every network;\n"
    "                         port 0 takes a free one\n"
    "  --jobs N               answer on N threads (default: as many as the\n"
    "                         process may use)\n"
    "  --dict FILE|DIRECTORY  the words, as for lexiphon words\n"
    "  --exclude FILE         leave out the words of FILE, one a line\n"
    "  --dial modern|classic  the page's dial at first (default modern)\n"
    "  --keep N, --max N      digits kept at first, readings shown (default 0, 20)\n"
    "  --min-length N         words of at least N letters (default 1)\n"
    "  --no-names             names, brands and abbreviations off at first\n"
    "  --offensive            offensive words on at first\n"
    "  --help                 show this help\n"
    "\n"
    "API: GET /api/words?number=&max=&dial=&keep=&names=&offensive=,\n"
    "/api/number?text=&dial=, /api/list?number=&page=&dial=, /health;\n"
    "POST /api/rank (a number a line). JSON; an error is {\"error\": \"...\"}.\n"
    "\n"
    "Exit status: 0 when stopped by a signal, 2 when it cannot start.\n";

// A write may take only part of the text, so the rest is sent in further rounds. An error other
// than EINTR, or a write of nothing, drops the remainder silently.
void Say(int err, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(err, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Without --jobs the count is that of the CPUs in the process's affinity mask: a process held to 2
// of 16 CPUs gets 2 threads. If the mask cannot be read, it is 4.
int Threads(int jobs) {
  if (jobs > 0) return jobs;
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 4;
  return std::max(1, CPU_COUNT(&cpus));
}

// Enough descriptors for every connection the server takes.
void RaiseDescriptorLimit(std::size_t connections) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  // The 64 more leave room for descriptors that are not connections. For 1000 connections 1064 are
  // wanted; a hard limit of 1024 brings that down to 1024. If the limit cannot be raised, the
  // start goes on with the old one.
  const rlim_t wanted = connections + 64;
  if (limit.rlim_cur >= wanted) return;
  limit.rlim_cur = std::min(wanted, limit.rlim_max);
  setrlimit(RLIMIT_NOFILE, &limit);
}

// The host is kept without brackets, so an IPv6 one gets them back here; otherwise its colons
// would run into the port's.
std::string Url(const ListenAddress& address, int port) {
  const std::string host = address.v6 ? "[" + address.host + "]" : address.host;
  return "http://" + host + ":" + std::to_string(port) + "/";
}

int Serve(const ServeOptions& options, int err) {
  ServedWords words;
  const ServedWordsLoad load = LoadServedWords(options, words);
  if (!load.note.empty()) Say(err, "lexiphon: note: " + load.note + "\n");
  if (!load.error.empty()) return Say(err, "lexiphon: " + load.error + "\n"), 2;

  // SIGINT and SIGTERM are read from a descriptor by the connections'
  // thread: blocked here, before any thread starts, so that every thread
  // has them blocked.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  // A write to a client that has closed its connection then fails with EPIPE instead of ending the
  // whole process.
  std::signal(SIGPIPE, SIG_IGN);
  // A signalfd yields only signals that are not delivered the normal way, so the mask above has to
  // be in place first.
  const int stop = signalfd(-1, &stopping, SFD_NONBLOCK | SFD_CLOEXEC);
  if (stop < 0) {
    return Say(err, std::string("lexiphon: serve: ") + std::strerror(errno) + "\n"), 2;
  }

  // Each of these objects is given ones declared above it. Locals are destroyed in reverse, so
  // connections is gone before the exchange and the log it was given.
  const Page page(words.defaults);
  const Api api(words, page);
  const RequestLog log(err);
  const Exchange exchange(api, log);
  const ConnectionLimits limits;
  RaiseDescriptorLimit(limits.connections);
  const int threads = Threads(options.jobs);
  Connections connections(exchange, log, threads, limits);
  if (std::string failure = connections.Listen(options.listen); !failure.empty()) {
    ::close(stop);
    return Say(err, "lexiphon: serve: " + failure + "\n"), 2;
  }
  // The port is asked of connections, not of the options, because port 0 becomes a real number
  // only in Listen.
  Say(err, "lexiphon: serving " + Url(options.listen, connections.port()) + " on " +
               std::to_string(threads) + (threads == 1 ? " thread" : " threads") +
               " (Ctrl+C ends it)\n");
  const std::string failure = connections.Run(stop);
  ::close(stop);
  if (!failure.empty()) return Say(err, "lexiphon: serve: " + failure + "\n"), 2;
  Say(err, "lexiphon: stopped\n");
  return 0;
}

}  // namespace

int RunServe(const std::vector<std::string_view>& args, int out, int err) {
  ServeOptions options;
  if (auto fault = ReadServeOptions(args, options)) {
    Say(err, "lexiphon: serve: " + *fault + " (lexiphon serve --help lists the options)\n");
    return 2;
  }
  // Help comes after all the arguments have been read without fault: "--help --nosuch" is a usage
  // error.
  if (options.help) {
    Say(out, kHelp);
    return 0;
  }
  try {
    return Serve(options, err);
  } catch (const std::bad_alloc&) {
    Say(err, "lexiphon: out of memory\n");
    return 2;
  }
}

}  // namespace lexiphon
