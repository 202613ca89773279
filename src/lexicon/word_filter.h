// The words that readings leave out: the offensive ones that the program
// knows (left out unless asked for) and the user's own (always left out).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lexiphon {

class WordFilter {
 public:
  enum class Mark { None, Offensive, Excluded };

  // Lines of words, one a line, case ignored; blank lines and lines that
  // start with '#' say nothing. A word marked excluded stays excluded.
  void AddWords(std::string_view lines, Mark mark);
  // The words that no business would advertise.
  void AddOffensiveWords();

  // Of a word in capitals.
  Mark MarkOf(std::string_view capitals) const {
    if (marks_.empty()) return Mark::None;
    const auto found = marks_.find(capitals);
    return found == marks_.end() ? Mark::None : found->second;
  }
  bool empty() const { return marks_.empty(); }

 private:
  // Looked up by a view, without a copy.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, Mark, Hash, std::equal_to<>> marks_;
};

}  // namespace lexiphon
