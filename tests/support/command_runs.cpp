/*
 * Runs a command on three memory files that serve as its standard streams and collects its status
 * and both outputs, and keeps a dictionary text in a temporary file that its object unlinks.
 */
#include "support/command_runs.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "commands/commands.h"

namespace lexiphon::testing {
namespace {

// Rewinds after writing, because the offset then stands at the end and a reader of the descriptor
// would find nothing. The caller must close the descriptor.
int MemoryFile(const std::string& text) {
  const int descriptor = ::memfd_create("lexiphon-test", MFD_CLOEXEC);
  if (descriptor < 0) throw std::runtime_error("memfd_create failed");
  if (!text.empty() &&
      ::write(descriptor, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot fill a memory file");
  }
  ::lseek(descriptor, 0, SEEK_SET);
  return descriptor;
}

// Rewinds first, since what was written through this descriptor left the offset at the end. It
// also closes the descriptor, so it works once for each.
std::string Contents(int descriptor) {
  std::string text;
  ::lseek(descriptor, 0, SEEK_SET);
  char block[65536];
  for (ssize_t got; (got = ::read(descriptor, block, sizeof block)) > 0;) text.append(block, got);
  ::close(descriptor);
  return text;
}

}  // namespace

CommandResult RunCommandLine(const std::vector<std::string>& args, const std::string& input) {
  const int in = MemoryFile(input);
  const int out = MemoryFile("");
  const int err = MemoryFile("");
  // The views point into args, which outlives the call.
  const std::vector<std::string_view> views(args.begin(), args.end());
  CommandResult result;
  result.status = RunCommand(views, in, out, err);
  ::close(in);
  result.out = Contents(out);
  result.err = Contents(err);
  return result;
}

DictionaryFile::DictionaryFile(const std::string& text) {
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

}  // namespace lexiphon::testing
