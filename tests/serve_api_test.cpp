// The web server's answers, without a socket: the API gives what the
// commands print for the same number and options (`words --scores`, `rank`,
// `number`, `list` a screen at a time), with the commands' messages for a
// bad number or option; and what it refuses: other paths, other methods,
// other sites' pages, more than one request may ask for.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "serve/api.h"
#include "support/command_runs.h"

namespace lexiphon {
namespace {

using Json = nlohmann::json;
using testing::Lines;
using testing::RunCommandLine;
using testing::ScowlDirectory;

// Built on the first call and then shared by the tests, so that the server and the commands it is
// compared with read the same word lists. Each entry is a file's name and its text, one word a
// line. A word added here can change the readings that several tests expect, as some of them spell
// out their answers.
const ScowlDirectory& Scowl() {
  static const ScowlDirectory scowl({
      {"english-words.10",
       "a\ni\nmy\napple\ngot\njunk\nquit\nnow\nask\nflower\nflowers\nlowers\nlower\nsuit\nshit\n"
       "war\nzap\n"},
      {"english-words.20", "cash\nbash\n"},
      {"english-words.35", "mow\n"},
      {"english-words.95", "elm\nyeps\ngmt\n"},
      {"english-upper.50", "Gary\nTony\n"},
      {"english-abbreviations.50", "GMT\n"},
  });
  return scowl;
}

// A server's words and page, with the options it was started with.
struct Served {
  // Goes through the start of a server in order: the arguments become options, the options load
  // the words, and only then is the page made, because it takes the defaults that the loading left
  // in words. Arguments that a test passes follow --dict. A failure here is reported but does not
  // stop the test.
  explicit Served(std::vector<std::string_view> args = {}) {
    args.insert(args.begin(), {"--dict", Scowl().path()});
    ServeOptions options;
    EXPECT_FALSE(ReadServeOptions(args, options).has_value());
    const ServedWordsLoad load = LoadServedWords(options, words);
    EXPECT_EQ(load.error, "");
    page = std::make_unique<Page>(words.defaults);
    api = std::make_unique<Api>(words, *page);
  }

  // Asks the Api directly with any method, not just GET. The origin is empty and the deadline ten
  // seconds away, so that neither of them decides the answer; tests about those build their own
  // ApiRequest.
  ApiAnswer Get(std::string_view path, const Parameters& parameters,
                std::string_view method = "GET", std::string_view body = "") const {
    const ApiRequest request{method, path, parameters, body, "127.0.0.1:8080", ""};
    return api->Answer(request, std::chrono::steady_clock::now() + std::chrono::seconds(10));
  }

  // The Api is built over words and page, so they are declared before it: members are destroyed in
  // reverse order, and the Api goes first.
  ServedWords words;
  std::unique_ptr<Page> page;
  std::unique_ptr<Api> api;
};

// The command line's arguments for the API's parameters.
std::vector<std::string> CommandOptions(const Parameters& parameters) {
  // Parameters that have no option here, such as number, are left out, and so are names=true and
  // offensive=false, which add no flag to the command. With keep=4 and max=5 the result holds
  // --keep 4 and --max 5.
  std::vector<std::string> args;
  for (const auto& [name, value] : parameters) {
    if (name == "names" && value == "false") args.push_back("--no-names");
    if (name == "offensive" && value == "true") args.push_back("--offensive");
    if (name == "dial" || name == "keep" || name == "max") {
      args.insert(args.end(), {"--" + name, value});
    }
  }
  return args;
}

TEST(ServeApi, WordsAreWhatWordsPrints) {
  const Served served;
  const std::vector<Parameters> cases = {
      {{"number", "1-800-356-9377"}},
      {{"number", "1-800-356-9377"}, {"keep", "4"}, {"max", "5"}},
      {{"number", "3569377"}, {"max", "1000"}},
      {{"number", "2754279"}},
      {{"number", "2754279"}, {"names", "false"}},
      {{"number", "4685865"}, {"dial", "classic"}},
      {{"number", "7848669"}, {"dial", "classic"}},
      {{"number", "7848669"}, {"dial", "modern"}, {"names", "true"}},
      {{"number", "7448"}, {"offensive", "true"}},
      {{"number", "7448"}, {"offensive", "false"}},
      {{"number", "1 (800) FLOWERS"}},
      {{"number", "927"}, {"dial", "classic"}},
      {{"number", "0101"}},  // no reading: none found, no error
  };
  for (const Parameters& parameters : cases) {
    // Each case must hold a number, since the result of find is used unchecked.
    const std::string number = parameters.find("number")->second;
    // With --scores the command prints a reading, a tab and its cost on each line, which is the
    // form that the JSON is turned into below.
    std::vector<std::string> args = {"words", "--scores", "--dict", Scowl().path()};
    const std::vector<std::string> options = CommandOptions(parameters);
    args.insert(args.end(), options.begin(), options.end());
    // The number goes last, after the options.
    args.push_back(number);
    const std::vector<std::string> expected = Lines(RunCommandLine(args).out);

    const ApiAnswer answer = served.Get("/api/words", parameters);
    // ASSERT, because an error's body has no readings to compare and the checks below would only
    // add noise.
    ASSERT_EQ(answer.status, 200) << number << ": " << answer.body;
    EXPECT_EQ(answer.contentType, "application/json");
    const Json json = Json::parse(answer.body);
    EXPECT_EQ(json["number"], number);
    std::vector<std::string> given;
    // The lines are gathered in the order of the answer, so the comparison covers the order of the
    // readings as well as their text and cost.
    for (const Json& reading : json["readings"]) {
      given.push_back(reading["reading"].get<std::string>() + "\t" +
                      std::to_string(reading["cost"].get<int>()));
    }
    EXPECT_EQ(given, expected) << number;
  }
}

TEST(ServeApi, TheServersOptionsAreTheDefaults) {
  const Served served({"--dial", "classic", "--no-names", "--max", "2", "--keep", "1"});
  const Json json = Json::parse(served.Get("/api/words", {{"number", "7848669"}}).body);
  // Without --scores each line is the reading alone, so it can be compared with the JSON field as
  // it is.
  const std::vector<std::string> expected =
      Lines(RunCommandLine({"words", "--dict", Scowl().path(), "--dial", "classic", "--no-names",
                            "--max", "2", "--keep", "1", "7848669"})
                .out);
  // The checks below index both readings, and indexing a const Json array past its end is
  // undefined, so a wrong size has to stop the test here.
  ASSERT_EQ(json["readings"].size(), 2u);
  EXPECT_EQ(json["readings"][0]["reading"], expected[0]) << json;
  EXPECT_EQ(json["readings"][1]["reading"], expected[1]) << json;
  // A request changes them.
  const Json modern =
      Json::parse(served
                      .Get("/api/words",
                           {{"number", "7848669"}, {"dial", "modern"}, {"keep", "0"}, {"max", "1"}})
                      .body);
  EXPECT_EQ(modern["readings"][0]["reading"], "QUIT-NOW") << modern;
  // And the page starts with them.
  const std::string& html = served.page->Find("/")->body;
  EXPECT_NE(html.find(R"(data-dial="classic" data-keep="1" data-max="2" data-names="false")"),
            std::string::npos);
}

TEST(ServeApi, RankIsWhatRankPrints) {
  const Served served;
  // The body mixes both kinds of line end, an empty line, a line that is no number and 0101, which
  // has no reading. The command gets the very same text, so both sides have to skip or report the
  // same lines.
  const std::string numbers =
      "555-1234\n1-800-356-9377\r\n\n7848669\nnot one\n4685865\n3569377\n0101\n7448\n2754279\n"
      "6927753\n";
  const std::vector<Parameters> cases = {{},
                                         {{"max", "3"}},
                                         {{"dial", "classic"}, {"names", "false"}},
                                         {{"offensive", "true"}},
                                         {{"keep", "3"}}};
  for (const Parameters& parameters : cases) {
    std::vector<std::string> args = {"rank", "--dict", Scowl().path()};
    const std::vector<std::string> options = CommandOptions(parameters);
    args.insert(args.end(), options.begin(), options.end());
    const testing::CommandResult command = RunCommandLine(args, numbers);

    const ApiAnswer answer = served.Get("/api/rank", parameters, "POST", numbers);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const Json json = Json::parse(answer.body);
    // Puts the command's output together again from the JSON, line ends included, so that one
    // comparison covers the numbers, their order, the readings and the costs.
    std::string given;
    for (const Json& ranked : json["ranked"]) {
      given += ranked["number"].get<std::string>() + "\t" + ranked["reading"].get<std::string>() +
               "\t" + std::to_string(ranked["cost"].get<int>()) + "\n";
    }
    EXPECT_EQ(given, command.out) << answer.body;
    // The line that is no number, with the command's message.
    std::string errors;
    // The command separates results and errors by writing them to out and err; the answer does it
    // with two arrays. A bad line therefore does not fail the request, which still gets status
    // 200.
    for (const Json& error : json["errors"]) {
      errors += "lexiphon: line " + std::to_string(error["line"].get<int>()) + ": " +
                error["error"].get<std::string>() + "\n";
    }
    EXPECT_EQ(errors, command.err);
  }
}

TEST(ServeApi, NumberAndListAreWhatTheCommandsPrint) {
  const Served served;
  for (const char* dial : {"modern", "classic"}) {
    // The text has blanks at both ends, letters and parentheses, so the answer shows that the API
    // treats all of them as the command does.
    const ApiAnswer number =
        served.Get("/api/number", {{"text", " 1-800-flowers (Joe) "}, {"dial", dial}});
    ASSERT_EQ(number.status, 200);
    // The command ends its line, the JSON value does not, hence the added line end.
    EXPECT_EQ(Json::parse(number.body)["digits"].get<std::string>() + "\n",
              RunCommandLine({"number", "--dial", dial, " 1-800-flowers (Joe) "}).out);

    // The 1 has no letters and the other six digits have three each, which gives 3^6 = 729 words.
    // None of these digits is 7 or 9, where Q and Z would sit, so both dials give the same count.
    const std::vector<std::string> list =
        Lines(RunCommandLine({"list", "--dial", dial, "(555) 123-4"}).out);
    std::vector<std::string> pages;
    int pageCount = 0;
    // Collects the pages one after another, so that a word lost or repeated where two pages meet
    // shows in the comparison with the whole list.
    for (int page = 1; page <= 6; ++page) {
      const ApiAnswer answer = served.Get(
          "/api/list", {{"number", "(555) 123-4"}, {"page", std::to_string(page)}, {"dial", dial}});
      ASSERT_EQ(answer.status, 200) << answer.body;
      const Json json = Json::parse(answer.body);
      EXPECT_EQ(json["count"], list.size());
      EXPECT_EQ(json["page"], page);
      pageCount = json["pages"].get<int>();
      EXPECT_LE(json["words"].size(), static_cast<std::size_t>(kListPageWords));
      for (const Json& word : json["words"]) pages.push_back(word.get<std::string>());
    }
    // Six pages hold only as long as a page takes between 122 and 145 words; another value of
    // kListPageWords outside that range needs new numbers here and in the request for page 7
    // below.
    EXPECT_EQ(pageCount, 6);  // 729 words
    EXPECT_EQ(pages, list) << dial;
    EXPECT_EQ(
        served.Get("/api/list", {{"number", "(555) 123-4"}, {"page", "7"}, {"dial", dial}}).status,
        400);
  }
}

// Runs a command that must fail and cuts its message down to the part that the API gives as well.
// The first argument has to be the command's name, since the name is used to find what to cut.
std::string CommandError(const std::vector<std::string>& args) {
  const std::string err = RunCommandLine(args).err;
  EXPECT_TRUE(err.starts_with("lexiphon: ")) << err;
  // Drops the 10 characters of "lexiphon: " and the line end, 11 in all.
  std::string message = err.substr(10, err.size() - 11);
  // An option's error names the command and the help; the rest is the same.
  const std::string prefix = args[0] + ": ";
  if (message.starts_with(prefix)) message = message.substr(prefix.size());
  // For the command words, an error such as "words: M (lexiphon words --help" and what follows is
  // cut down to M. A message without this hint is returned whole.
  const std::size_t help = message.find(" (lexiphon " + args[0] + " --help");
  return help == std::string::npos ? message : message.substr(0, help);
}

TEST(ServeApi, ABadNumberOrOptionGetsTheCommandsMessage) {
  const Served served;
  // The API's parameters and the command's arguments need not be the same text, as long as both
  // run into the same error: "55 5-" and "555" both fail on the dial x.
  struct Case {
    std::string path;
    Parameters parameters;
    std::vector<std::string> command;  // the same with the command line
  };
  const Case cases[] = {
      {"/api/words", {{"number", "1-800-flowers"}}, {"words", "1-800-flowers"}},
      {"/api/words", {{"number", ""}}, {"words", ""}},
      {"/api/words", {{"number", "1-800-%"}}, {"words", "1-800-%"}},
      {"/api/words", {{"number", std::string(21, '2')}}, {"words", std::string(21, '2')}},
      {"/api/words", {{"number", "\xC3\x28\x1B[2J"}}, {"words", "\xC3\x28\x1B[2J"}},
      {"/api/words",
       {{"number", "ZAP"}, {"dial", "classic"}},
       {"words", "--dial", "classic", "ZAP"}},
      {"/api/words", {{"number", "555"}, {"keep", "4"}}, {"words", "--keep", "4", "555"}},
      {"/api/words", {{"number", "555"}, {"keep", "x"}}, {"words", "--keep", "x", "555"}},
      {"/api/words", {{"number", "555"}, {"max", "0"}}, {"words", "--max", "0", "555"}},
      {"/api/words",
       {{"number", "555"}, {"max", "99999999999999999999"}},
       {"words", "--max", "99999999999999999999", "555"}},
      {"/api/words", {{"number", "555"}, {"dial", "rotary"}}, {"words", "--dial", "rotary", "555"}},
      {"/api/list", {{"number", "55 5-"}, {"dial", "x"}}, {"list", "--dial", "x", "555"}},
      {"/api/list", {{"number", "5x"}}, {"list", "5x"}},
      {"/api/number",
       {{"text", "QUIZ"}, {"dial", "classic"}},
       {"number", "--dial", "classic", "QUIZ"}},
  };
  for (const Case& c : cases) {
    const ApiAnswer answer = served.Get(c.path, c.parameters);
    EXPECT_EQ(answer.status, 400) << c.path;
    std::vector<std::string> command = c.command;
    // The dictionary goes right after the command's name, where options are read.
    command.insert(command.begin() + 1, {"--dict", Scowl().path()});
    // These two commands run without a dictionary, so --dict and its path, at places 1 and 2, are
    // taken out again.
    if (command[0] == "list" || command[0] == "number")
      command.erase(command.begin() + 1, command.begin() + 3);
    EXPECT_EQ(Json::parse(answer.body)["error"], CommandError(command)) << c.path;
  }
}

TEST(ServeApi, WhatTheApiRefuses) {
  const Served served;
  struct Case {
    std::string method, path;
    Parameters parameters;
    int status;
    std::string error;
  };
  // The limits are tried one past the end: 1001 readings, 10001 numbers, and page 2 of 555, whose
  // 3^3 = 27 words fill only one page. POST to /api/words without a number gets 405 and not 400,
  // so the method is checked before the parameters.
  const Case cases[] = {
      {"GET", "/api/words", {}, 400, "the parameter number is missing"},
      {"GET", "/api/number", {}, 400, "the parameter text is missing"},
      {"GET",
       "/api/words",
       {{"number", "5"}, {"names", "yes"}},
       400,
       "names takes true or false, not 'yes'"},
      {"GET",
       "/api/words",
       {{"number", "5"}, {"numbr", "5"}},
       400,
       "unknown parameter 'numbr' (this path takes number, max, dial, keep, names, offensive)"},
      {"GET",
       "/api/words",
       {{"number", "5"}, {"number", "6"}},
       400,
       "the parameter number is given twice"},
      {"GET",
       "/api/words",
       {{"number", "5"}, {"max", "1001"}},
       400,
       "--max 1001 is more than the 1000 readings that one request may ask for"},
      {"POST",
       "/api/rank",
       {{"max", "10001"}},
       400,
       "--max 10001 is more than the 10000 numbers that one request may ask for"},
      {"GET",
       "/api/list",
       {{"number", "555"}, {"page", "2"}},
       400,
       "page 2 is past the last page of '555', 1"},
      {"GET",
       "/api/list",
       {{"number", "555"}, {"page", "0"}},
       400,
       "page takes a number of 1 or more, not '0'"},
      {"GET", "/etc/passwd", {}, 404, "no such page"},
      {"GET", "/../serve/page/index.html", {}, 404, "no such page"},
      {"GET", "/index.html", {}, 404, "no such page"},
      {"POST", "/api/words", {}, 405, "this path takes GET, not POST"},
      {"DELETE", "/", {}, 405, "this path takes GET, not DELETE"},
      {"GET", "/api/rank", {}, 405, "this path takes POST, not GET"},
  };
  for (const Case& c : cases) {
    const ApiAnswer answer = served.Get(c.path, c.parameters, c.method);
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(Json::parse(answer.body)["error"], c.error) << c.method << " " << c.path;
    // Both sides have to agree: the allowed methods are named with a 405 and with no other status.
    EXPECT_EQ(answer.allow.empty(), c.status != 405) << c.path;
  }
  // A path that takes GET takes HEAD as well, though the error text names GET alone.
  EXPECT_EQ(served.Get("/api/words", {}, "PUT").allow, "GET, HEAD");
  EXPECT_EQ(served.Get("/health", {}, "HEAD").status, 200);

  // No more numbers in one request than the limit, blank lines aside.
  std::string many;
  // Each round adds a number and an empty line, so the body has twice as many lines as the limit
  // and is still accepted. The one number added after that makes 10001.
  for (int i = 0; i < kMostRanked; ++i) many += "555-1234\n\n";
  EXPECT_EQ(served.Get("/api/rank", {}, "POST", many).status, 200);
  const ApiAnswer tooMany = served.Get("/api/rank", {}, "POST", many + "927\n");
  EXPECT_EQ(tooMany.status, 400);
  EXPECT_EQ(Json::parse(tooMany.body)["error"], "at most 10000 numbers in one request, not 10001");
}

TEST(ServeApi, OnlyTheServersOwnPagesMayAsk) {
  const Served served;
  const Parameters number = {{"number", "927"}};
  const auto from = [&](std::string_view origin) {
    const ApiRequest request{"GET", "/api/words", number, "", "127.0.0.1:8080", origin};
    return served.api->Answer(request, std::chrono::steady_clock::now() + std::chrono::seconds(1));
  };
  EXPECT_EQ(from("").status, 200);
  EXPECT_EQ(from("http://127.0.0.1:8080").status, 200);
  EXPECT_EQ(from("https://127.0.0.1:8080").status, 200);  // behind a web server
  EXPECT_EQ(from("http://127.0.0.1:8081").status, 403);
  EXPECT_EQ(from("http://evil.example").status, 403);
  // Browsers send the word null for a page whose origin they keep to themselves, such as a
  // sandboxed frame. It counts as another site.
  EXPECT_EQ(from("null").status, 403);
}

TEST(ServeApi, AnAnswerPastItsDeadlineIsGivenUp) {
  const Served served;
  std::string numbers;
  for (int i = 0; i < 100; ++i) numbers += "1-800-356-9377\n";
  const Parameters none;
  const ApiRequest request{"POST", "/api/rank", none, numbers, "h", ""};
  // The deadline is the moment of the call, so it has passed by the time the work checks it. The
  // whole answer is then given up with a 503, without a partial list.
  const ApiAnswer late = served.api->Answer(request, std::chrono::steady_clock::now());
  EXPECT_EQ(late.status, 503);
  // Twenty digits that all have letters, with the largest max that a request may give, so that the
  // search is long enough to meet its deadline.
  const Parameters all = {{"number", "23456789234567892345"}, {"max", "1000"}};
  const ApiRequest words{"GET", "/api/words", all, "", "h", ""};
  EXPECT_EQ(served.api->Answer(words, std::chrono::steady_clock::now()).status, 503);
}

TEST(ServeApi, ThePagesFiles) {
  const Served served;
  struct Case {
    std::string path, type, contains;
  };
  // The last field is a piece of text that only has to show that the right file came back under
  // the path.
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "<script src=\"/lexiphon.js\" defer></script>"},
      {"/lexiphon.css", "text/css; charset=utf-8", ":focus-visible"},
      {"/lexiphon.js", "text/javascript; charset=utf-8", "/api/words"},
      {"/icon.svg", "image/svg+xml", "<svg"},
  };
  for (const Case& c : cases) {
    const ApiAnswer answer = served.Get(c.path, {});
    EXPECT_EQ(answer.status, 200) << c.path;
    EXPECT_EQ(answer.contentType, c.type) << c.path;
    EXPECT_NE(answer.body.find(c.contains), std::string::npos) << c.path;
    EXPECT_TRUE(answer.cached);
  }
  // Nothing of the page comes from outside it.
  for (const Case& c : cases) {
    // The reference is bound to a member of the returned answer, which keeps that whole answer
    // alive until the end of the loop body.
    const std::string& body = served.Get(c.path, {}).body;
    // Besides addresses on other hosts, this looks for style attributes and inline handlers, which
    // a Content-Security-Policy of default-src 'self' makes browsers ignore.
    for (const char* outside :
         {"http://", "https://", "//cdn", "@import", " style=\"", "onclick"}) {
      if (c.path == "/icon.svg" && std::string(outside) == "http://") continue;  // its xmlns
      EXPECT_EQ(body.find(outside), std::string::npos) << c.path << " holds " << outside;
    }
  }
}

}  // namespace
}  // namespace lexiphon
