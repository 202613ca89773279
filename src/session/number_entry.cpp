#include "session/number_entry.h"
#include "program.h"
namespace lexiphon {
void EnterPhoneNumber(Program&) {}
}  // namespace lexiphon
