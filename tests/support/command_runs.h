// Runs `lexiphon list | words | number` in the test's own process, with the
// standard streams in memory files, and a small dictionary of the test's.
#pragma once

#include <string>
#include <vector>

namespace lexiphon::testing {

struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

// args[0] is the command's name; `input` is what the standard input holds.
CommandResult RunCommandLine(const std::vector<std::string>& args, const std::string& input = "");

// A dictionary file that lives as long as the object.
class DictionaryFile {
 public:
  explicit DictionaryFile(const std::string& text);
  ~DictionaryFile();
  DictionaryFile(const DictionaryFile&) = delete;
  DictionaryFile& operator=(const DictionaryFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace lexiphon::testing
