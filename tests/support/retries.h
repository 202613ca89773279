// Output operations run as the recovery screens run them on Space: a failed
// operation is retried at once from its start, `between` running before
// each retry (the user fixing the cause), until `retries` retries are used
// up. The numbers of the failures are collected in order.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "console/error_numbers.h"

namespace lexiphon::testing {

class Retries {
 public:
  explicit Retries(int retries, std::function<void()> between = {})
      : between(std::move(between)), left_(retries) {}

  // False when the operation still failed after the last retry.
  bool Attempt(const std::function<void()>& operation) {
    for (;;) {
      try {
        operation();
        return true;
      } catch (const OutputFailure& failure) {
        failures.push_back(failure.number);
        if (left_-- == 0) return false;
        if (between) between();
      }
    }
  }

  std::vector<ErrorNumber> failures;
  std::function<void()> between;

 private:
  int left_;
};

}  // namespace lexiphon::testing
