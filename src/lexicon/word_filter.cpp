/*
 * Gathers words from lines of text into one map, keyed in capitals as MarkOf looks them up.
 */
#include "lexicon/word_filter.h"

#include "lexicon/offensive_words.h"

namespace lexiphon {

void WordFilter::AddWords(std::string_view lines, Mark mark) {
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    std::string_view line = lines.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    // The UTF-8 byte order mark goes before the leading blanks, since it would hide them, or a
    // '#', from the checks below.
    if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    std::string capitals(line);
    for (char& c : capitals) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // A new word starts at None; a later mark replaces Offensive but not Excluded, whatever the
    // order of calls.
    Mark& kept = marks_[capitals];
    if (kept != Mark::Excluded) kept = mark;
  }
}

void WordFilter::AddOffensiveWords() { AddWords(kOffensiveWords, Mark::Offensive); }

}  // namespace lexiphon
