// Runs `lexiphon list | words | number` in the test's own process, with the
// standard streams in memory files, and a small dictionary of the test's.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace lexiphon::testing {

struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

// A file in memory that holds the text, read from its start; and what such
// a file holds (the descriptor is closed then).
int MemoryFile(const std::string& text);
std::string Contents(int descriptor);

// A command's output as its lines, without their line ends.
std::vector<std::string> Lines(const std::string& text);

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

// A directory in scowl's layout, its files named as scowl names them
// ("english-words.10") and holding the lines given; it lives as long as the
// object.
class ScowlDirectory {
 public:
  explicit ScowlDirectory(const std::map<std::string, std::string>& files);
  ~ScowlDirectory();
  ScowlDirectory(const ScowlDirectory&) = delete;
  ScowlDirectory& operator=(const ScowlDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

}  // namespace lexiphon::testing
