// The answers of the web server, with no socket in sight: a request (its
// method, path, query parameters and body) in, a status and a body out.
// The page's files and the API; the API answers through the same engine as
// the commands, with their messages.
//
//   GET  /api/words?number=&max=&dial=&keep=&names=&offensive=
//   GET  /api/number?text=&dial=
//   GET  /api/list?number=&page=&dial=
//   POST /api/rank?max=&dial=&keep=&names=&offensive=   (a number a line)
//   GET  /health
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>

#include "serve/page.h"
#include "serve/served_words.h"

namespace lexiphon {

// The words of `lexiphon list` are given a screen at a time, as the
// program shows them.
inline constexpr int kListPageWords = 132;

using Parameters = std::multimap<std::string, std::string>;
using Deadline = std::chrono::steady_clock::time_point;

struct ApiRequest {
  std::string_view method;
  std::string_view path;  // decoded, without the query
  const Parameters& parameters;
  std::string_view body;
  std::string_view host;    // the Host header
  std::string_view origin;  // the Origin header, empty without one
};

struct ApiAnswer {
  int status = 200;
  std::string_view contentType;
  std::string body;
  std::string_view allow;  // the methods a path takes, after 405
  bool cached = false;     // the page's files; the API's answers never are
};

// What the server answers, from everything it knows. A request still being
// worked on at the deadline is given up.
class Api {
 public:
  Api(const ServedWords& words, const Page& page) : words_(words), page_(page) {}
  ApiAnswer Answer(const ApiRequest& request, Deadline deadline) const;

 private:
  const ServedWords& words_;
  const Page& page_;
};

// An answer of an error: the status and {"error": message}.
ApiAnswer ErrorAnswer(int status, std::string_view message);

}  // namespace lexiphon
