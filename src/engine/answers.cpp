/*
 * Turns request text into a number, its readings or dialled digits. Input that fails comes back
 * with a message in the result's fault, which is empty on success. No state is kept here between
 * calls.
 */
#include "engine/answers.h"

#include "engine/messages.h"

namespace lexiphon {

NumberInput ReadNumber(std::string_view text, const WordsRequest& request) {
  NumberReading reading = ReadTelephoneNumber(text, DialTable(request.dial));
  NumberInput input;
  // Made before the move below, since the message draws on the whole reading.
  if (reading.fault != NumberFault::None) input.fault = NumberFaultMessage(reading, request.dial);
  input.number = std::move(reading.number);
  if (!input.fault.empty()) return input;
  // Equality passes: with 7 places, a keep of 7 is accepted and 8 is a fault.
  if (request.rules.keep > static_cast<int>(input.number.places.size())) {
    input.fault = KeepTooLongMessage(request.rules.keep, input.number);
  }
  return input;
}

int AnswerWords(const TelephoneNumber& number, const WordsRequest& request,
                const DictionaryIndex& index, const std::function<bool(const Reading&)>& emit) {
  return FindReadings(number, index, request.rules, request.most, emit);
}

std::optional<BestReading> AnswerBest(const TelephoneNumber& number, const WordsRequest& request,
                                      const DictionaryIndex& index) {
  // Stays empty when the number has no reading.
  std::optional<BestReading> best;
  FindReadings(number, index, request.rules, 1, [&](const Reading& reading) {
    best = BestReading{std::string(reading.text), reading.cost, reading.pieces};
    return false;
  });
  return best;
}

Dialled DialLetters(std::string_view text, Dial dial) {
  const LetterTable& table = DialTable(dial);
  Dialled dialled{std::string(text), {}};
  for (char& c : dialled.text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter) continue;
    const int digit = DigitOfLetter(table, c);
    if (digit < 0) {
      // Clearing bit 0x20 gives the capital: 'q' (0x71) becomes 'Q' (0x51). Letters before this
      // one are digits already, so the text returned is partly converted.
      dialled.fault = LackingLetterMessage(static_cast<char>(c & ~0x20));
      return dialled;
    }
    c = static_cast<char>('0' + digit);
  }
  return dialled;
}

}  // namespace lexiphon
