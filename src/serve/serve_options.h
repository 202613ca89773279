// The options of `lexiphon serve`: where it listens, how many threads work,
// the dictionary read at start, and the defaults of the requests (which each
// request may change).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/answers.h"

namespace lexiphon {

// The most readings of a number and the most numbers ranked that one
// request may ask for.
inline constexpr int kMostReadings = 1000;
inline constexpr int kMostRanked = 10000;

struct ListenAddress {
  std::string host = "127.0.0.1";  // numeric, without brackets
  int port = 8080;                 // 0: any free port
  bool v6 = false;
};

struct ServeOptions {
  bool help = false;
  ListenAddress listen;
  int jobs = 0;  // 0: as many threads as the process may use
  std::string dictionary;
  std::string exclude;
  WordsRequest defaults;  // dial, keep, minimum length, names, offensive, readings
};

// Reads the arguments after `serve`; a usage error comes back as its message.
std::optional<std::string> ReadServeOptions(const std::vector<std::string_view>& args,
                                            ServeOptions& options);

// ADDRESS:PORT with a numeric address: 127.0.0.1:8080, [::1]:8080, 0.0.0.0:80.
std::optional<std::string> ReadListenAddress(std::string_view value, ListenAddress& into);

}  // namespace lexiphon
