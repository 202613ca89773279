// What a channel operation fails with, for tests that expect a failure.
#pragma once

#include "console/error_numbers.h"

namespace lexiphon::testing {

// The ErrorNumber with which the operation fails; 0 when it completes.
template <class Operation>
ErrorNumber FailureNumber(Operation&& operation) {
  try {
    operation();
  } catch (const OutputFailure& failure) {
    return failure.number;
  }
  return 0;
}

}  // namespace lexiphon::testing
