// The options of `lexiphon serve`: where it listens, in every form an
// address takes, the requests' defaults, and each usage error's message.
#include "serve/serve_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lexiphon {
namespace {

// A successful reading returns no value and fills the address; a failed one returns the message to
// print. The brackets around an IPv6 address belong to the option's syntax, so "[::1]:8080" gives
// the host "::1" with v6 set. The ports 0 and 65535 are the ends of the accepted range.
TEST(ServeOptions, Addresses) {
  struct Case {
    std::string value;
    std::string host;
    int port;
    bool v6;
  };
  const Case cases[] = {
      {"127.0.0.1:8080", "127.0.0.1", 8080, false},
      {"0.0.0.0:80", "0.0.0.0", 80, false},
      {"[::1]:8080", "::1", 8080, true},
      {"[::]:0", "::", 0, true},
      {"10.1.2.3:65535", "10.1.2.3", 65535, false},
  };
  for (const Case& c : cases) {
    ListenAddress address;
    EXPECT_FALSE(ReadListenAddress(c.value, address).has_value()) << c.value;
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.port, c.port);
    EXPECT_EQ(address.v6, c.v6);
  }
  // These fail for having no port, a host name, IPv6 without brackets, a port just past 65535, an
  // empty or negative port, too few IPv4 parts, IPv4 within brackets, or no address.
  for (const char* bad : {"8080", "localhost:8080", "::1:8080", "127.0.0.1:65536", "127.0.0.1:",
                          "127.0.0.1:-1", "[::1]", "1.2.3:80", "[127.0.0.1]:80", ":80"}) {
    ListenAddress address;
    EXPECT_EQ(ReadListenAddress(bad, address),
              "--listen takes ADDRESS:PORT with a numeric address (127.0.0.1:8080, [::1]:8080, "
              "0.0.0.0:8080), not '" +
                  std::string(bad) + "'");
  }
}

TEST(ServeOptions, DefaultsAndErrors) {
  ServeOptions options;
  EXPECT_FALSE(ReadServeOptions({}, options).has_value());
  EXPECT_EQ(options.listen.host, "127.0.0.1");
  EXPECT_EQ(options.listen.port, 8080);
  EXPECT_EQ(options.defaults.dial, Dial::Modern);
  EXPECT_EQ(options.defaults.most, 20);

  ServeOptions set;
  // Values come both ways here, after "=" in the same argument and as the next argument, mixed
  // with flags that take none.
  EXPECT_FALSE(ReadServeOptions({"--listen=[::1]:9000", "--jobs", "3", "--dial=classic", "--keep",
                                 "4", "--max", "7", "--min-length", "2", "--no-names",
                                 "--offensive", "--dict", "d", "--exclude=e"},
                                set)
                   .has_value());
  EXPECT_EQ(set.listen.port, 9000);
  EXPECT_EQ(set.jobs, 3);
  EXPECT_EQ(set.defaults.dial, Dial::Classic);
  EXPECT_EQ(set.defaults.rules.keep, 4);
  EXPECT_EQ(set.defaults.most, 7);
  EXPECT_EQ(set.defaults.rules.minLength, 2);
  EXPECT_FALSE(set.defaults.rules.names);
  EXPECT_TRUE(set.defaults.rules.offensive);
  EXPECT_EQ(set.dictionary, "d");
  EXPECT_EQ(set.exclude, "e");

  struct Case {
    std::vector<std::string_view> args;
    std::string fault;
  };
  // The limits are tested just outside: 0 jobs where 1 is the least, 1001 readings where 1000 is
  // the most. In the last case the escape byte comes back as "?", so a message cannot pass control
  // bytes on to a terminal.
  const Case cases[] = {
      {{"--all"}, "unknown option '--all'"},
      {{"5551234"}, "takes no operand, not '5551234'"},
      {{"--jobs", "0"}, "--jobs takes a number of 1 or more, not '0'"},
      {{"--max", "1001"}, "--max 1001 is more than the 1000 readings that one request may ask for"},
      {{"--dial", "rotary"}, "--dial takes classic or modern, not 'rotary'"},
      {{"--listen"}, "--listen needs a value"},
      {{"--no-names=yes"}, "--no-names takes no value"},
      {{"--help\x1b"}, "unknown option '--help?'"},
  };
  for (const Case& c : cases) {
    ServeOptions options;
    EXPECT_EQ(ReadServeOptions(c.args, options), c.fault);
  }
}

}  // namespace
}  // namespace lexiphon
