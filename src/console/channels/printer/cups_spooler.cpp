// The spooler over libcups: IPP requests to the server that libcups finds.
// libcups is loaded with the first request (cups_library.h).
//
// Each request opens a connection of its own and closes it, so that a server
// restarted between two printouts is simply found again; only a document
// keeps its connection, from StartDocument to FinishDocument. While a request
// waits for the server, it looks at the clock and for an ending signal ten
// times a second.
#ifdef LEXIPHON_WITH_CUPS

#include <pthread.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <string_view>
#include <utility>
#include <vector>

#include "console/channels/printer/cups_library.h"
#include "console/channels/printer/spooler.h"
#include "console/program_end.h"

namespace lexiphon {
namespace {

constexpr double kTickSeconds = 0.1;
constexpr const char* kDocumentName = "LEXIPHON";

// Only called once LoadCupsLibrary has found the library.
const CupsLibrary& Cups() { return *LoadCupsLibrary(); }

std::int64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// libcups gives a write up when a signal interrupts its wait. The signals
// that only ask the terminal to redraw wait until the request is over; the
// ending signals stay free to interrupt.
class DeferredRedraws {
 public:
  DeferredRedraws() {
    sigset_t redraws;
    sigemptyset(&redraws);
    sigaddset(&redraws, SIGWINCH);
    sigaddset(&redraws, SIGCONT);
    pthread_sigmask(SIG_BLOCK, &redraws, &before_);
  }
  ~DeferredRedraws() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  DeferredRedraws(const DeferredRedraws&) = delete;
  DeferredRedraws& operator=(const DeferredRedraws&) = delete;

 private:
  sigset_t before_;
};

// The server may ask for a password; the program's terminal is no place to
// ask for one, so the request is refused instead.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

SpoolerAnswer AnswerOf(ipp_status_t status) {
  if (status <= IPP_STATUS_OK_EVENTS_COMPLETE) return SpoolerAnswer::Done;
  if (status == IPP_STATUS_ERROR_NOT_FOUND) return SpoolerAnswer::NotFound;
  if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) return SpoolerAnswer::NotAccepting;
  // The server-error range: it cannot serve now.
  const int code = status;
  if (code >= 0x0500 && code <= 0x05FF) return SpoolerAnswer::Unreachable;
  return SpoolerAnswer::Refused;
}

std::string PrinterUri(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  Cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                          Cups().ippPort(), "/printers/%s", queue.c_str());
  return uri;
}

class CupsSpooler final : public Spooler {
 public:
  explicit CupsSpooler(int patienceMilliseconds) : patience_(patienceMilliseconds) {
    // A server that goes away answers a write with EPIPE, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
  }
  ~CupsSpooler() override { DropDocument(); }
  CupsSpooler(const CupsSpooler&) = delete;
  CupsSpooler& operator=(const CupsSpooler&) = delete;

  SpoolerResult<std::optional<std::string>> DefaultDestination() override {
    if (!Ready()) return {std::nullopt, SpoolerAnswer::Unreachable};
    Request request(*this);
    Connection connection(*this);
    if (!connection) return {std::nullopt, NoAnswer()};
    cups_dest_t* dest = Cups().cupsGetNamedDest(connection.http, nullptr, nullptr);
    if (dest != nullptr) {
      std::string name = dest->name;
      Cups().cupsFreeDests(1, dest);
      return {std::move(name), SpoolerAnswer::Done};
    }
    // The one request whose outcome libcups gives only as its last error.
    if (Cups().cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
      return {std::nullopt, SpoolerAnswer::Done};
    return {std::nullopt, NoAnswer()};
  }

  SpoolerResult<QueueState> StateOf(const std::string& queue) override {
    if (!Ready()) return {{}, SpoolerAnswer::Unreachable};
    Request request(*this);
    static const char* const kWanted[] = {"printer-state", "printer-state-reasons",
                                          "printer-is-accepting-jobs"};
    ipp_t* ask = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
    Cups().ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    Response response = Ask(ask, "/");
    if (!response.Ok()) return {{}, response.answer};
    return {StateIn(response.ipp), SpoolerAnswer::Done};
  }

  SpoolerResult<SpoolerJob> CreateJob(const std::string& queue, const std::string& title) override {
    if (!Ready()) return {{}, SpoolerAnswer::Unreachable};
    Request request(*this);
    ipp_t* ask = NewRequest(IPP_OP_CREATE_JOB, queue);
    Cups().ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    Response response = Ask(ask, ("/printers/" + queue).c_str());
    if (!response.Ok()) return {{}, response.answer};
    ipp_attribute_t* id = Cups().ippFindAttribute(response.ipp, "job-id", IPP_TAG_INTEGER);
    if (id == nullptr) return {{}, SpoolerAnswer::Refused};
    return {SpoolerJob{queue, Cups().ippGetInteger(id, 0)}, SpoolerAnswer::Done};
  }

  SpoolerAnswer StartDocument(const SpoolerJob& job) override {
    if (!Ready()) return SpoolerAnswer::Unreachable;
    DropDocument();
    Request request(*this);
    document_ = Connect();
    if (document_ == nullptr) return NoAnswer();
    documentQueue_ = job.queue;
    const http_status_t status = Cups().cupsStartDocument(document_, job.queue.c_str(), job.id,
                                                          kDocumentName, CUPS_FORMAT_TEXT, 1);
    if (status == HTTP_STATUS_CONTINUE) return SpoolerAnswer::Done;
    DropDocument();
    // An answer of the server's own: not authorized, no such job ...
    return status == HTTP_STATUS_ERROR ? NoAnswer() : SpoolerAnswer::Refused;
  }

  SpoolerAnswer Write(std::string_view bytes) override {
    if (document_ == nullptr) return SpoolerAnswer::Refused;
    Request request(*this);
    const http_status_t status = Cups().cupsWriteRequestData(document_, bytes.data(), bytes.size());
    if (status != HTTP_STATUS_CONTINUE) {
      DropDocument();
      // The server answered before the document was over: it refuses it.
      return status == HTTP_STATUS_ERROR ? NoAnswer() : SpoolerAnswer::Refused;
    }
    // Streamed as it comes, not held until libcups's buffer is full.
    if (Cups().httpFlushWrite(document_) < 0) return DocumentFailure();
    return SpoolerAnswer::Done;
  }

  // Not cupsFinishDocument: it answers with the last error libcups saw, which
  // is the job's creation when the connection breaks before the answer.
  SpoolerAnswer FinishDocument() override {
    if (document_ == nullptr) return SpoolerAnswer::Refused;
    Request request(*this);
    ipp_t* response = Cups().cupsGetResponse(document_, ("/printers/" + documentQueue_).c_str());
    if (response == nullptr) return DocumentFailure();
    const SpoolerAnswer answer = AnswerOf(Cups().ippGetStatusCode(response));
    Cups().ippDelete(response);
    DropDocument();
    return answer;
  }

  SpoolerAnswer CancelJob(const SpoolerJob& job) override {
    DropDocument();
    // Ended from outside, the program asks nothing more: the server drops the
    // unfinished document with its connection, and the empty job prints
    // nothing.
    if (PendingTermination() != 0 || !Ready()) return SpoolerAnswer::Unreachable;
    Request request(*this, /*mayEnd=*/false);
    ipp_t* ask = NewRequest(IPP_OP_CANCEL_JOB, job.queue);
    Cups().ippAddInteger(ask, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job.id);
    Response response = Ask(ask, "/jobs/", /*mayEnd=*/false);
    return response.answer;
  }

  SpoolerResult<std::vector<int>> JobsNamed(const std::string& queue,
                                            const std::string& name) override {
    if (PendingTermination() != 0 || !Ready()) return {{}, SpoolerAnswer::Unreachable};
    Request request(*this, /*mayEnd=*/false);
    static const char* const kWanted[] = {"job-id", "job-name"};
    ipp_t* ask = NewRequest(IPP_OP_GET_JOBS, queue);
    Cups().ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                        "not-completed");
    Cups().ippAddBoolean(ask, IPP_TAG_OPERATION, "my-jobs", 1);
    Cups().ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                         static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    Response response = Ask(ask, "/", /*mayEnd=*/false);
    if (!response.Ok()) return {{}, response.answer};
    return {JobsIn(response.ipp, name), SpoolerAnswer::Done};
  }

 private:
  // The ids of the jobs of a Get-Jobs response that carry the name. Each job
  // is a group of attributes of its own, ended by a separator.
  static std::vector<int> JobsIn(ipp_t* response, const std::string& name) {
    std::vector<int> ids;
    int id = 0;
    bool named = false;
    auto endJob = [&] {
      if (id != 0 && named) ids.push_back(id);
      id = 0;
      named = false;
    };
    for (ipp_attribute_t* a = Cups().ippFirstAttribute(response); a != nullptr;
         a = Cups().ippNextAttribute(response)) {
      const char* attribute = Cups().ippGetName(a);
      if (attribute == nullptr || Cups().ippGetGroupTag(a) != IPP_TAG_JOB) {
        endJob();
        continue;
      }
      const std::string_view which = attribute;
      if (which == "job-id") id = Cups().ippGetInteger(a, 0);
      if (which == "job-name") {
        const char* value = Cups().ippGetString(a, 0, nullptr);
        named = value != nullptr && name == value;
      }
    }
    endJob();
    return ids;
  }

  // Loads libcups with the first request; false when the machine has none.
  bool Ready() {
    if (LoadCupsLibrary() == nullptr) return false;
    if (!passwordRefused_) Cups().cupsSetPasswordCB2(NoPassword, nullptr);
    passwordRefused_ = true;
    return true;
  }

  // One request: its deadline, and the redraw signals held back meanwhile.
  class Request {
   public:
    explicit Request(CupsSpooler& spooler, bool mayEnd = true) {
      if (mayEnd) {
        if (int signal = PendingTermination(); signal != 0) throw TerminationRequested{signal};
      }
      spooler.deadline_ = NowMilliseconds() + spooler.patience_;
      spooler.timedOut_ = false;
      spooler.ending_ = false;
    }

   private:
    DeferredRedraws redraws_;
  };

  // A connection for one request, closed after it.
  struct Connection {
    explicit Connection(CupsSpooler& spooler) : http(spooler.Connect()) {}
    ~Connection() {
      if (http != nullptr) Cups().httpClose(http);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    explicit operator bool() const { return http != nullptr; }
    http_t* http;
  };

  http_t* Connect() {
    const int remaining = static_cast<int>(deadline_ - NowMilliseconds());
    http_t* http =
        Cups().httpConnect2(Cups().cupsServer(), Cups().ippPort(), nullptr, AF_UNSPEC,
                            Cups().cupsEncryption(), 1, remaining > 0 ? remaining : 1, nullptr);
    if (http != nullptr) Cups().httpSetTimeout(http, kTickSeconds, &CupsSpooler::Tick, this);
    return http;
  }

  // Called by libcups while a request waits: 1 to go on waiting.
  static int Tick(http_t*, void* data) {
    auto& spooler = *static_cast<CupsSpooler*>(data);
    if (PendingTermination() != 0) {
      spooler.ending_ = true;
      return 0;
    }
    if (NowMilliseconds() >= spooler.deadline_) {
      spooler.timedOut_ = true;
      return 0;
    }
    return 1;
  }

  // A request's answer, taken from the server's response itself.
  struct Response {
    ipp_t* ipp = nullptr;
    SpoolerAnswer answer = SpoolerAnswer::Unreachable;
    Response() = default;
    Response(Response&& other) noexcept
        : ipp(std::exchange(other.ipp, nullptr)), answer(other.answer) {}
    ~Response() { Cups().ippDelete(ipp); }
    bool Ok() const { return answer == SpoolerAnswer::Done; }
  };

  static ipp_t* NewRequest(ipp_op_t operation, const std::string& queue) {
    ipp_t* ask = Cups().ippNewRequest(operation);
    Cups().ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                        PrinterUri(queue).c_str());
    Cups().ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                        Cups().cupsUser());
    return ask;
  }

  // Sends the request (and frees it) on a connection of its own.
  Response Ask(ipp_t* ask, const char* resource, bool mayEnd = true) {
    Response response;
    Connection connection(*this);
    if (!connection) {
      Cups().ippDelete(ask);
      response.answer = mayEnd ? NoAnswer() : SpoolerAnswer::Unreachable;
      return response;
    }
    response.ipp = Cups().cupsDoRequest(connection.http, ask, resource);
    if (response.ipp == nullptr) {
      response.answer = mayEnd ? NoAnswer() : SpoolerAnswer::Unreachable;
    } else {
      response.answer = AnswerOf(Cups().ippGetStatusCode(response.ipp));
    }
    return response;
  }

  // A request that got no answer: the server is gone, or took nothing for
  // the patience. Never from libcups's last error, which may be an earlier
  // request's.
  SpoolerAnswer NoAnswer() {
    if (ending_) throw TerminationRequested{PendingTermination()};
    return timedOut_ ? SpoolerAnswer::TimedOut : SpoolerAnswer::Unreachable;
  }

  SpoolerAnswer DocumentFailure() {
    DropDocument();
    return NoAnswer();
  }

  // Closing the connection in the middle of a document makes the server
  // drop what it received of it.
  void DropDocument() {
    if (document_ != nullptr) Cups().httpClose(document_);
    document_ = nullptr;
  }

  static QueueState StateIn(ipp_t* response) {
    QueueState state;
    if (ipp_attribute_t* s = Cups().ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
      const int value = Cups().ippGetInteger(s, 0);
      if (value == IPP_PSTATE_PROCESSING) state.activity = QueueActivity::Processing;
      if (value == IPP_PSTATE_STOPPED) state.activity = QueueActivity::Stopped;
    }
    if (ipp_attribute_t* a =
            Cups().ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
      state.accepting = Cups().ippGetBoolean(a, 0) != 0;
    }
    if (ipp_attribute_t* r =
            Cups().ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
      for (int i = 0; i < Cups().ippGetCount(r); ++i) {
        std::string reason = Cups().ippGetString(r, i, nullptr);
        if (reason != "none") state.reasons.push_back(std::move(reason));
      }
    }
    return state;
  }

  int patience_;
  bool passwordRefused_ = false;
  std::int64_t deadline_ = 0;
  bool timedOut_ = false;
  bool ending_ = false;
  http_t* document_ = nullptr;
  std::string documentQueue_;
};

}  // namespace

std::unique_ptr<Spooler> MakeCupsSpooler(int patienceMilliseconds) {
  return std::make_unique<CupsSpooler>(patienceMilliseconds);
}

}  // namespace lexiphon

#endif  // LEXIPHON_WITH_CUPS
