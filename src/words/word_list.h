// The letter table, the counting of the words, and the text that all three
// listings share: the list header and the word lines.
#pragma once

#include <functional>
#include <optional>

#include "console/failure.h"
#include "console/output_channel.h"
#include "console/text_channel.h"

namespace lexiphon {

struct Program;

void LoadLetterTable(Program& program);
// Counts the words of the dialled number into the word plan.
void PlanWords(Program& program);

// Where a listing writes, and how each of its output operations runs: on the
// screen directly; on the list file and the printer through the failure
// wrapper, so that a failed operation is retried from its start.
class ListingChannel {
 public:
  // The screen: nothing fails.
  explicit ListingChannel(TextChannel& screen) : channel_(screen) {}
  // The list file or the printer; places names each kind of operation.
  struct Places {
    FailurePlace headerFirstPart, headerSecondPart, headerEmptyLine;
    FailurePlace wordFirstLetters, wordLastLetters, wordLineEnd;
  };
  ListingChannel(OutputChannel& channel, ConsoleLayer layer, const Places& places)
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
  TextChannel& channel_;
  OutputChannel* output_ = nullptr;
  std::optional<ConsoleLayer> layer_;
  Places places_{};
};

// Writes the header line and the empty line under it, as three operations.
void WriteListHeader(Program& program, ListingChannel& channel);
// Writes every word in dial order, six to a line, counting them in
// wordCounter; afterWord runs after each word's output.
void EnumerateWords(Program& program, ListingChannel& channel, int& wordCounter,
                    const std::function<void()>& afterWord = {});

}  // namespace lexiphon
