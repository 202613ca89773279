// A host for tests: an in-memory file system whose every call can be made to
// fail with a chosen errno, or to store fewer bytes than asked.
#pragma once

#include "console/host.h"

namespace lexiphon::testing {

class FakeHost final : public Host {};

}  // namespace lexiphon::testing
