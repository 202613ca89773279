// The letter table, the counting of the words, and the text that all three
// listings share: the list header and the word lines.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>

#include "console/channels/list_file/list_file.h"
#include "console/failure.h"
#include "console/output_channel.h"
#include "console/text_channel.h"

namespace lexiphon {

struct Program;

// Six words of seven letters and five blanks make a line of 72 characters.
constexpr int kWordsPerLine = 6;

void LoadLetterTable(Program& program);
// Counts the words of the dialled number into the word plan.
void PlanWords(Program& program);

// The failure places of each kind of output operation of a listing.
struct ListingPlaces {
  FailurePlace headerFirstPart, headerSecondPart, headerEmptyLine;
  FailurePlace wordFirstLetters, wordLastLetters, wordLineEnd;
};

// Where a listing writes, and how each of its output operations runs: on the
// screen directly; on the list file and the printer through the failure
// wrapper, so that a failed operation is retried from its start.
//
// Output is the channel's own type where the caller knows it (the list
// file): its texts are then written without a virtual call, thousands of
// them in a listing. Otherwise it is OutputChannel.
template <class Output>
class BasicListingChannel {
 public:
  // What the operations write to: the output itself, or any text channel.
  using Text = std::conditional_t<std::is_same_v<Output, OutputChannel>, TextChannel, Output>;
  using Places = ListingPlaces;

  // The screen: nothing fails.
  explicit BasicListingChannel(TextChannel& screen) requires std::is_same_v<Output, OutputChannel>
      : channel_(screen) {}
  // The list file or the printer; places names each kind of operation.
  BasicListingChannel(Output& channel, ConsoleLayer layer, const Places& places)
      : channel_(channel), output_(&channel), layer_(layer), places_(places) {}

  // Runs one output operation.
  template <class Operation>
  void Run(FailurePlace place, Operation&& operation) {
    if (output_ == nullptr) {
      operation(channel_);
      return;
    }
    RunOutputOperation(*layer_, place, [&] {
      output_->BeginOperation();
      operation(channel_);
    });
  }

  const Places& places() const { return places_; }

 private:
  Text& channel_;
  Output* output_ = nullptr;
  std::optional<ConsoleLayer> layer_;
  Places places_{};
};

using ListingChannel = BasicListingChannel<OutputChannel>;
using ListFileChannel = BasicListingChannel<ListFile>;

// Writes the header line and the empty line under it, as three operations.
template <class Output>
void WriteListHeader(Program& program, BasicListingChannel<Output>& channel);
// Writes every word in dial order, six to a line, counting them in
// wordCounter; afterWord runs after each word's output. Each word is its
// own output operations, so that a failed write is retried from the letters
// it stopped in and the screen listing can stop after any word. `lexiphon
// list` makes the same words, in the same order, in blocks of many lines:
// Spellings (lexicon/spellings.h), which steps its ranks with the same
// StepRanks.
template <class Output>
void EnumerateWords(Program& program, BasicListingChannel<Output>& channel, int& wordCounter,
                    const std::function<void()>& afterWord = {});

// Made once, in word_list.cpp, for both kinds of channel.
extern template void WriteListHeader(Program&, ListingChannel&);
extern template void WriteListHeader(Program&, ListFileChannel&);
extern template void EnumerateWords(Program&, ListingChannel&, int&, const std::function<void()>&);
extern template void EnumerateWords(Program&, ListFileChannel&, int&, const std::function<void()>&);

}  // namespace lexiphon
