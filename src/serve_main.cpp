// lexiphon serve: the web server, which `lexiphon serve` starts (its argv
// is the program's own: "lexiphon serve ...").
#include <string_view>
#include <vector>

#include "console/channels/standard_descriptors.h"
#include "serve/serve_command.h"

int main(int argc, char** argv) {
  using namespace lexiphon;
  // As the program does, before anything is opened.
  GuardStandardDescriptors();
  const int first = argc > 1 && std::string_view(argv[1]) == "serve" ? 2 : 1;
  return RunServe(std::vector<std::string_view>(argv + first, argv + argc), 1, 2);
}
