/*
 * Runs a command inside the test's process on three memory files and gathers its status and
 * output, and makes the temporary dictionaries such commands read. RunCommandLine fills the input
 * file, lends the three descriptors to RunCommand, then takes the outputs through Contents, which
 * also closes them. The temporary files and directories are removed by their objects' destructors,
 * and a failed set-up step throws std::runtime_error.
 */
#include "support/command_runs.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "commands/commands.h"

namespace lexiphon::testing {

int MemoryFile(const std::string& text) {
  const int descriptor = ::memfd_create("lexiphon-test", MFD_CLOEXEC);
  if (descriptor < 0) throw std::runtime_error("memfd_create failed");
  // A short write counts as a failure too, so a test cannot run on part of its input.
  if (!text.empty() &&
      ::write(descriptor, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot fill a memory file");
  }
  ::lseek(descriptor, 0, SEEK_SET);
  return descriptor;
}

std::string Contents(int descriptor) {
  std::string text;
  ::lseek(descriptor, 0, SEEK_SET);
  char block[65536];
  for (ssize_t got; (got = ::read(descriptor, block, sizeof block)) > 0;) text.append(block, got);
  ::close(descriptor);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

CommandResult RunCommandLine(const std::vector<std::string>& args, const std::string& input) {
  const int in = MemoryFile(input);
  const int out = MemoryFile("");
  const int err = MemoryFile("");
  // The views borrow the strings of args, which outlive the call.
  const std::vector<std::string_view> views(args.begin(), args.end());
  CommandResult result;
  result.status = RunCommand(views, in, out, err);
  ::close(in);
  result.out = Contents(out);
  result.err = Contents(err);
  return result;
}

DictionaryFile::DictionaryFile(const std::string& text) {
  // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char name[] = "/tmp/lexiphon-dictionary-XXXXXX";
  const int descriptor = ::mkstemp(name);
  if (descriptor < 0) throw std::runtime_error("mkstemp failed");
  path_ = name;
  if (::write(descriptor, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot write the dictionary");
  }
  ::close(descriptor);
}

DictionaryFile::~DictionaryFile() { ::unlink(path_.c_str()); }

ScowlDirectory::ScowlDirectory(const std::map<std::string, std::string>& files) {
  char name[] = "/tmp/lexiphon-scowl-XXXXXX";
  if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
  for (const auto& [file, text] : files) {
    const std::string path = path_ + "/" + file;
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) throw std::runtime_error("cannot make " + path);
    const bool whole =
        ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(descriptor);
    if (!whole) throw std::runtime_error("cannot write " + path);
    // Kept for the destructor: rmdir removes only an empty directory, so these files must go
    // first.
    files_.push_back(path);
  }
}

ScowlDirectory::~ScowlDirectory() {
  for (const std::string& file : files_) ::unlink(file.c_str());
  ::rmdir(path_.c_str());
}

}  // namespace lexiphon::testing
