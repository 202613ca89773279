// A word list read in pieces, as the threads that sift a dictionary read
// it: pieces that meet give every line once, whole and in order, wherever
// they cut the file; and a dictionary of many pieces, unsorted, gives the
// readings that reading it whole gives.
#include "engine/dictionary_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/command_runs.h"

namespace lexiphon {
namespace {

using testing::DictionaryFile;
using testing::RunCommandLine;

// What a reader should be given: each line of the text (after a byte order
// mark) with its '\n', or "<long: holds>" for a line of a block or more.
std::vector<std::string> ExpectedLines(std::string_view text, std::size_t block) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (line.size() >= block) {
      const bool holds = line.find_first_not_of("\r \t") != std::string_view::npos;
      lines.push_back(holds ? "<long: holds>" : "<long: blank>");
    } else {
      lines.emplace_back(text.substr(0, end == std::string_view::npos ? end : end + 1));
    }
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::vector<std::string> ReadInPieces(const WordFilePieces& file, std::size_t piece,
                                      std::size_t block) {
  std::vector<char> room(block);
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < file.size(); from += piece) {
    const int error = file.ReadLines(
        from, std::min(file.size(), from + piece), room,
        [&](std::string_view text) {
          for (std::size_t end; !text.empty(); text.remove_prefix(end)) {
            end = text.find('\n');
            end = end == std::string_view::npos ? text.size() : end + 1;
            lines.emplace_back(text.substr(0, end));
          }
        },
        [&](bool holds) { lines.push_back(holds ? "<long: holds>" : "<long: blank>"); });
    EXPECT_EQ(error, 0);
  }
  return lines;
}

TEST(WordFilePieces, PiecesThatMeetGiveEveryLineOnce) {
  const std::string texts[] = {
      "paint\nsaint\n\nhover\r\nat\n",
      "\xEF\xBB\xBFpainter\nsaint",                                      // a mark, no last line end
      "a\nbb\n" + std::string(40, 'x') + "\ncat\n",                      // a line of several blocks
      "\n\n" + std::string(20, ' ') + "\r\nz\n" + std::string(16, 'y'),  // blank, then long last
      std::string(15, 'q') + "\n" + std::string(16, 'r') +
          "\n\xEF\xBB\xBF"
          "over\n",
  };
  for (const std::string& text : texts) {
    const DictionaryFile dictionary(text);
    WordFilePieces file;
    ASSERT_EQ(file.Open(dictionary.path()), 0);
    ASSERT_EQ(file.size(), text.size());
    for (std::size_t block : {16u, 64u}) {
      for (std::size_t piece = 1; piece <= text.size(); ++piece) {
        EXPECT_EQ(ReadInPieces(file, piece, block), ExpectedLines(text, block))
            << "piece " << piece << ", block " << block << ", text '" << text << "'";
      }
    }
  }
}

TEST(WordFilePieces, WhatIsReadOtherwise) {
  WordFilePieces file;
  EXPECT_EQ(file.Open("/nonexistent/words"), ENOENT);
  EXPECT_EQ(file.Open("/dev/null"), WordFilePieces::kNotRegular);
  const DictionaryFile empty("");
  ASSERT_EQ(file.Open(empty.path()), 0);
  EXPECT_EQ(file.size(), 0u);
}

// A word of the digits on the modern dial, the n-th of their spellings.
std::string Spelling(std::string_view digits, std::size_t n) {
  static const char* const kLetters[] = {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};
  std::string word;
  for (char digit : digits) {
    const std::string_view letters = kLetters[digit - '2'];
    word += letters[n % letters.size()];
    n /= letters.size();
  }
  return word;
}

// Far more than a piece of the sifting threads (256 KiB), in no order, with
// words of their own where the pieces meet, CR LF line ends, capitals,
// lines no word and a line of more than a block: the readings of a number
// given as an operand (the dictionary sifted in pieces by its keys) are
// those of the number on the standard input (every word indexed, the file
// read whole).
TEST(WordFilePieces, ADictionaryOfManyPiecesReadsAsAWhole) {
  const char* const planted[] = {"painter", "Saint", "hover\r", "rago", "act", "cat",
                                 "bat",     "over",  "paint",   "rag",  "a",   "ter"};
  std::string text;
  std::uint32_t state = 12345;
  const auto random = [&](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % below;
  };
  std::size_t spelled = 0;
  for (int line = 0; text.size() < 1200 * 1024; ++line) {
    const std::size_t beforePieceEnd = 256 * 1024 - text.size() % (256 * 1024);
    if (beforePieceEnd <= 40) {
      text += Spelling("72468", spelled++);
    } else if (line % 997 == 0) {
      text += planted[(line / 997) % std::size(planted)];
    } else if (line % 2 == 0) {
      // Longer than the numbers: judged by how they start, never words.
      for (std::size_t i = 0, length = 11 + random(6); i < length; ++i)
        text += static_cast<char>('a' + random(26));
    } else {
      // Short, of the dial's 5 and 9 first: no words of the numbers.
      text += "jklwxyz"[random(7)];
      for (std::size_t i = 0, length = 1 + random(7); i < length; ++i)
        text += static_cast<char>('a' + random(26));
    }
    text += line % 13 == 0 ? "\r\n" : "\n";
  }
  text += std::string(300 * 1024, 'p') + "\npainter";
  const DictionaryFile dictionary(text);
  for (const char* number : {"72468", "724-683-7228", "7246837"}) {
    const std::vector<std::string> args = {"words", "--dict", dictionary.path(), "--max", "400"};
    std::vector<std::string> withNumber = args;
    withNumber.emplace_back(number);
    const auto sifted = RunCommandLine(withNumber);
    const auto whole = RunCommandLine(args, std::string(number) + "\n");
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(sifted.status, 0) << sifted.err;
    EXPECT_EQ(sifted.out, whole.out) << number;
  }
  // Every word where the pieces meet is one of 72468's, a reading of its
  // own.
  const auto run = RunCommandLine({"words", "--dict", dictionary.path(), "--all", "72468"});
  const std::string readings = "\n" + run.out;
  ASSERT_GT(spelled, 4u);
  for (std::size_t n = 0; n < spelled; ++n) {
    std::string word = Spelling("72468", n);
    for (char& c : word) c = static_cast<char>(c & ~0x20);
    EXPECT_NE(readings.find("\n" + word + "\n"), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace lexiphon
