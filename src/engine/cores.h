// How many threads the process may run at once.
#pragma once

namespace lexiphon {

// The processors that the process may run on (sched_getaffinity), at least 1.
int AvailableCores();

}  // namespace lexiphon
