// How a channel's operation fails: it raises the ErrorNumber, and the
// failure transfer takes it from there.
#pragma once

#include "console/error_numbers.h"

namespace lexiphon {

[[noreturn]] inline void Fail(ErrorNumber number) { throw OutputFailure{number}; }

}  // namespace lexiphon
