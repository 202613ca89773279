/*
 * Turns one web request into one answer: a page file, or JSON from the engine. Api::Answer refuses
 * foreign origins, looks for a page file, and then searches the route table, handing the handler a
 * Context with the request, the served words and the deadline. The handlers that take parameters
 * check the names through Query, read options over the server's defaults, and only then call the
 * engine. Faults travel as message texts and become a 400 answer; Words and Rank, which may run
 * long, also watch the deadline and give 503.
 */
#include "serve/api.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/answers.h"
#include "engine/list_pages.h"
#include "engine/messages.h"
#include "engine/shown_text.h"

namespace lexiphon {
namespace {

using Json = nlohmann::json;
constexpr std::string_view kJson = "application/json";

// The -1 keeps the JSON on one line, and false leaves characters beyond ASCII unescaped. The
// replace handler puts U+FFFD for a bad byte, where the library's default handler would throw.
std::string Dump(const Json& json) {
  // Every text is valid UTF-8 (messages show bytes through Printable); a
  // byte that is not still cannot make the answer fail.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ApiAnswer JsonAnswer(const Json& json) { return {200, kJson, Dump(json), {}, false}; }

// A request's parameters, each taken once: the value of each name the path
// takes, or the message about one it does not.
class Query {
 public:
  // Stops at the first fault, leaving values_ with only the parameters before it, so callers check
  // fault() before they use Find. For the number path an unknown name gives "(this path takes
  // text, dial)".
  Query(const Parameters& parameters, std::initializer_list<std::string_view> names) {
    for (const auto& [name, value] : parameters) {
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        std::string known;
        for (std::string_view each : names)
          known += (known.empty() ? "" : ", ") + std::string(each);
        fault_ = "unknown parameter '" + Printable(name) + "' (this path takes " + known + ")";
        return;
      }
      // emplace does not overwrite, so a repeated name is noticed here instead of one value
      // silently winning. The name is one of the known ones by now and is shown without Printable.
      if (!values_.emplace(name, value).second) {
        fault_ = "the parameter " + name + " is given twice";
        return;
      }
    }
  }
  const std::string& fault() const { return fault_; }
  // A null pointer means the parameter was not given; one given without a value is found as an
  // empty string. The pointer leads into this Query and must not outlive it.
  const std::string* Find(const std::string& name) const {
    const auto found = values_.find(name);
    return found == values_.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::string, std::string> values_;
  std::string fault_;
};

// Accepts exactly the two lower-case words; "1" or "True" is refused and `into` keeps its value.
std::optional<std::string> ReadSwitch(std::string_view name, std::string_view value, bool& into) {
  if (value != "true" && value != "false") {
    return std::string(name) + " takes true or false, not '" + Printable(value) + "'";
  }
  into = value == "true";
  // An empty optional, meaning no fault; the other readers here report success in the same way.
  return {};
}

// The options of the readings, as words and rank take them, over the
// server's defaults; `most` limits max.
std::optional<std::string> ReadReadingOptions(const Query& query, int most, std::string_view what,
                                              WordsRequest& request) {
  // A parameter that is absent leaves its field as the caller set it. After a fault the request
  // may be partly changed, so callers answer with the error and drop it.
  if (const std::string* dial = query.Find("dial")) {
    if (auto fault = ReadDial("--dial", *dial, request.dial)) return fault;
  }
  if (const std::string* keep = query.Find("keep")) {
    if (auto fault = ReadCount("--keep", *keep, 0, request.rules.keep)) return fault;
  }
  if (const std::string* max = query.Find("max")) {
    if (auto fault = ReadCount("--max", *max, 1, request.most)) return fault;
    // A max equal to the limit still passes. `what` completes the message with "readings" or
    // "numbers".
    if (request.most > most) {
      return "--max " + std::to_string(request.most) + " is more than the " + std::to_string(most) +
             " " + std::string(what) + " that one request may ask for";
    }
  }
  if (const std::string* names = query.Find("names")) {
    if (auto fault = ReadSwitch("names", *names, request.rules.names)) return fault;
  }
  if (const std::string* offensive = query.Find("offensive")) {
    if (auto fault = ReadSwitch("offensive", *offensive, request.rules.offensive)) return fault;
  }
  return {};
}

// For the paths that have no use for the other reading options; their Query refuses those by name.
std::optional<std::string> ReadDialOnly(const Query& query, Dial& dial) {
  if (const std::string* value = query.Find("dial")) return ReadDial("--dial", *value, dial);
  return {};
}

// Whatever was gathered up to then is dropped, so that a cut answer is never taken for a whole
// one.
ApiAnswer TooLong() { return ErrorAnswer(503, "the answer took too long; ask for less of it"); }

// Refers to the request and the words without owning them, so it is good only for the length of
// one handler call.
struct Context {
  const ApiRequest& request;
  const ServedWords& words;
  Deadline deadline;
};

ApiAnswer Words(const Context& context) {
  const Query query(context.request.parameters,
                    {"number", "max", "dial", "keep", "names", "offensive"});
  if (!query.fault().empty()) return ErrorAnswer(400, query.fault());
  // A copy, so that one request's options do not change the defaults for the next.
  WordsRequest request = context.words.defaults;
  if (auto fault = ReadReadingOptions(query, kMostReadings, "readings", request)) {
    return ErrorAnswer(400, *fault);
  }
  const std::string* text = query.Find("number");
  if (text == nullptr) return ErrorAnswer(400, "the parameter number is missing");
  const NumberInput input = ReadNumber(*text, request);
  if (!input.fault.empty()) return ErrorAnswer(400, input.fault);
  Json readings = Json::array();
  bool late = false;
  // The callback adds each reading and then looks at the clock, giving false once the deadline has
  // passed. `late` carries this out of the lambda, so that an unfinished search is told from a
  // complete one.
  AnswerWords(input.number, request, context.words.IndexOf(request.dial),
              [&](const Reading& reading) {
                readings.push_back({{"reading", reading.text}, {"cost", reading.cost}});
                late = std::chrono::steady_clock::now() > context.deadline;
                return !late;
              });
  if (late) return TooLong();
  return JsonAnswer({{"number", input.number.text}, {"readings", std::move(readings)}});
}

ApiAnswer Number(const Context& context) {
  const Query query(context.request.parameters, {"text", "dial"});
  if (!query.fault().empty()) return ErrorAnswer(400, query.fault());
  Dial dial = context.words.defaults.dial;
  if (auto fault = ReadDialOnly(query, dial)) return ErrorAnswer(400, *fault);
  const std::string* text = query.Find("text");
  if (text == nullptr) return ErrorAnswer(400, "the parameter text is missing");
  // Letters may stand on different keys from one dial to another, so the dial parameter is read
  // before the text is turned into digits.
  const Dialled dialled = DialLetters(*text, dial);
  if (!dialled.fault.empty()) return ErrorAnswer(400, dialled.fault);
  return JsonAnswer({{"text", *text}, {"digits", dialled.text}});
}

ApiAnswer List(const Context& context) {
  const Query query(context.request.parameters, {"number", "page", "dial"});
  if (!query.fault().empty()) return ErrorAnswer(400, query.fault());
  // Listing searches for no readings, so the rules stay at their initial values and most at 0; the
  // request is there to carry the dial to ReadNumber.
  WordsRequest request{context.words.defaults.dial, {}, 0};
  if (auto fault = ReadDialOnly(query, request.dial)) return ErrorAnswer(400, *fault);
  int page = 1;
  if (const std::string* value = query.Find("page")) {
    if (auto fault = ReadCount("page", *value, 1, page)) return ErrorAnswer(400, *fault);
  }
  const std::string* text = query.Find("number");
  if (text == nullptr) return ErrorAnswer(400, "the parameter number is missing");
  const NumberInput input = ReadNumber(*text, request);
  if (!input.fault.empty()) return ErrorAnswer(400, input.fault);
  const LetterTable& table = DialTable(request.dial);
  const std::uint64_t count = SpellingCount(input.number, table);
  // Rounds up: one word more than kListPageWords makes 2 pages, while an exact multiple gets no
  // empty page at its end.
  const std::uint64_t pages = (count + kListPageWords - 1) / kListPageWords;
  // page was read with 1 as its least value, so the cast cannot turn a negative number into a huge
  // one, and the subtraction below does not go under 0.
  if (static_cast<std::uint64_t>(page) > pages) {
    return ErrorAnswer(400, "page " + std::to_string(page) + " is past the last page of '" +
                                Shown(input.number.text) + "', " + std::to_string(pages));
  }
  // Widened before multiplying, so that a high page number does not overflow int. Page 1 starts at
  // word 0, page 3 at 2 * kListPageWords.
  const std::uint64_t first = static_cast<std::uint64_t>(page - 1) * kListPageWords;
  return JsonAnswer({{"number", input.number.text},
                     {"count", count},
                     {"page", page},
                     {"pages", pages},
                     {"words", SpellingsFrom(input.number, table, first, kListPageWords)}});
}

// Keeps the number beside its reading, so that sorting moves the two together.
struct Ranked {
  BestReading best;
  std::string number;
};

// Works in two passes: the body is split and its numbers counted first, so that too long a request
// is refused before any search begins. A bad line becomes an entry in errors and does not spoil
// the others.
ApiAnswer Rank(const Context& context) {
  const Query query(context.request.parameters, {"max", "dial", "keep", "names", "offensive"});
  if (!query.fault().empty()) return ErrorAnswer(400, query.fault());
  WordsRequest request = context.words.defaults;
  // Replaces the server's default before the options are read, so that a given max still wins.
  request.most = 20;  // as `lexiphon rank` has it
  if (auto fault = ReadReadingOptions(query, kMostRanked, "numbers", request)) {
    return ErrorAnswer(400, *fault);
  }
  // The lines as the commands read the standard input: without their line
  // ends ('\n' or "\r\n"), blank ones passed over, numbered from 1.
  std::vector<std::string_view> lines;
  const std::string_view body = context.request.body;
  // For "A\r\n\nB" the lines are "A", "" and "B". The last has no '\n', so end becomes the body's
  // size, 5, and start 6 ends the loop. A line end at the very end of the body adds no further
  // line. The lines are views into the request's body.
  for (std::size_t start = 0; start < body.size();) {
    const std::size_t end = std::min(body.find('\n', start), body.size());
    std::string_view line = body.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  const auto numbers = std::count_if(
      lines.begin(), lines.end(), [](std::string_view line) { return !TrimBlanks(line).empty(); });
  // Lines that will turn out faulty count as well; only blank ones are left out.
  if (numbers > kMostRanked) {
    return ErrorAnswer(400, "at most " + std::to_string(kMostRanked) +
                                " numbers in one request, not " + std::to_string(numbers));
  }
  std::vector<Ranked> ranked;
  Json errors = Json::array();
  const DictionaryIndex& index = context.words.IndexOf(request.dial);
  for (std::size_t at = 0; at < lines.size(); ++at) {
    if (TrimBlanks(lines[at]).empty()) continue;
    if (std::chrono::steady_clock::now() > context.deadline) return TooLong();
    const NumberInput input = ReadNumber(lines[at], request);
    if (!input.fault.empty()) {
      errors.push_back({{"line", at + 1}, {"error", input.fault}});
      continue;
    }
    // A number without any reading is no error: it appears in neither of the two lists.
    if (std::optional<BestReading> best = AnswerBest(input.number, request, index)) {
      ranked.push_back({std::move(*best), input.number.text});
    }
  }
  // Best first; among equals, the earlier line first, as `lexiphon rank`.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Ranked& a, const Ranked& b) { return a.best < b.best; });
  // Cut only after sorting, or better readings from later lines would be lost. The errors are not
  // limited by max.
  if (ranked.size() > static_cast<std::size_t>(request.most)) ranked.resize(request.most);
  Json list = Json::array();
  for (const Ranked& each : ranked) {
    list.push_back(
        {{"number", each.number}, {"reading", each.best.text}, {"cost", each.best.cost}});
  }
  return JsonAnswer({{"ranked", std::move(list)}, {"errors", std::move(errors)}});
}

// Builds no Query, so parameters are ignored here and not refused.
ApiAnswer Health(const Context&) { return {200, kJson, R"({"status":"ok"})", {}, false}; }

struct Route {
  std::string_view path;
  std::string_view method;
  ApiAnswer (*answer)(const Context&);
};

// Paths are compared whole, and each stands here once with one method; HEAD comes with GET through
// Allows.
constexpr Route kRoutes[] = {
    {"/api/words", "GET", Words}, {"/api/number", "GET", Number}, {"/api/list", "GET", List},
    {"/api/rank", "POST", Rank},  {"/health", "GET", Health},
};

// The Origin header's host and port, as the Host header names them.
std::string_view OriginHost(std::string_view origin) {
  // With "http" before it, "://" is found at 4 and the host starts at 7. An origin without a
  // scheme, such as the "null" browsers may send, is compared as it stands.
  const std::size_t scheme = origin.find("://");
  return scheme == std::string_view::npos ? origin : origin.substr(scheme + 3);
}

// HEAD is taken wherever GET is, but not on the POST path.
bool Allows(std::string_view routeMethod, std::string_view method) {
  return method == routeMethod || (routeMethod == "GET" && method == "HEAD");
}

}  // namespace

// The message goes through Dump, which escapes quotes and control characters, so callers pass
// plain text.
ApiAnswer ErrorAnswer(int status, std::string_view message) {
  return {status, kJson, Dump({{"error", message}}), {}, false};
}

// A request without an Origin passes the first test; otherwise host and port must equal the Host
// header exactly. The test comes before any lookup, so it covers pages and API paths alike.
ApiAnswer Api::Answer(const ApiRequest& request, Deadline deadline) const {
  // A page of another site may not use the server: its requests carry
  // their Origin.
  if (!request.origin.empty() && OriginHost(request.origin) != request.host) {
    return ErrorAnswer(403, "requests from another site's pages are refused");
  }
  // Page files are tried before the routes, so a page with the same path as a route would hide it.
  if (const PageFile* file = page_.Find(request.path)) {
    if (!Allows("GET", request.method)) {
      ApiAnswer answer = ErrorAnswer(405, "this path takes GET, not " + Printable(request.method));
      answer.allow = "GET, HEAD";
      return answer;
    }
    return {200, file->contentType, file->body, {}, true};
  }
  for (const Route& route : kRoutes) {
    // Once the path matches, the loop ends in an answer: a wrong method gives 405 with the
    // permitted ones in allow. Only an unknown path reaches the 404 below.
    if (route.path != request.path) continue;
    if (!Allows(route.method, request.method)) {
      ApiAnswer answer = ErrorAnswer(405, "this path takes " + std::string(route.method) +
                                              ", not " + Printable(request.method));
      answer.allow = route.method == "GET" ? "GET, HEAD" : route.method;
      return answer;
    }
    return route.answer({request, words_, deadline});
  }
  return ErrorAnswer(404, "no such page");
}

}  // namespace lexiphon
