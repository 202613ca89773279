/*
 * Opens a dictionary, hands its lines one by one to the caller's function through InputLines, and
 * returns either an empty string or a message that Failure builds from the errno.
 */
#include "commands/dictionary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "commands/input_lines.h"
#include "commands/options.h"
#include "commands/shown_text.h"

namespace lexiphon {
namespace {

std::string Failure(const std::string& path, int error) {
  std::string message = "cannot read the dictionary '" + Printable(path) +
                        "': " + std::strerror(error) + " (name one with --dict FILE";
  if (path == kDefaultDictionary) message += ", or install the package wamerican";
  return message + ")";
}

}  // namespace

// The view passed to entry points into the reader's own storage and holds only until the next
// line, so entry must copy what it keeps. Empty lines reach it too, and lines given before a read
// fails are not taken back.
std::string ReadDictionary(const std::string& path,
                           const std::function<void(std::string_view)>& entry) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return Failure(path, errno);
  InputLines lines(descriptor);
  std::string_view line;
  InputLines::Result result;
  while ((result = lines.Next(line)) != InputLines::Result::End) {
    if (result == InputLines::Result::Failed) break;
    if (result == InputLines::Result::Line) entry(line);  // an overlong line is no word
  }
  const int error = lines.error();
  ::close(descriptor);
  return result == InputLines::Result::Failed ? Failure(path, error) : std::string();
}

}  // namespace lexiphon
