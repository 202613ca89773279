#include "words/word_list.h"
#include "program.h"
namespace lexiphon {
void LoadLetterTable(Program&) {}
void PlanWords(Program&) {}
void WriteListHeader(Program&, ListingChannel&) {}
void EnumerateWords(Program&, ListingChannel&, std::int16_t&, const std::function<void()>&) {}
}  // namespace lexiphon
