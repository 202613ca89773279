/*
 * Holds one signal number between the handler and the wait loop; a later signal replaces one not
 * yet taken.
 */
#include "console/program_end.h"

#include <csignal>

namespace lexiphon {
namespace {

volatile std::sig_atomic_t gPendingTermination = 0;

}  // namespace

int PendingTermination() { return gPendingTermination; }

void NoteTermination(int signal) { gPendingTermination = signal; }

int TakeTermination() {
  int signal = gPendingTermination;
  gPendingTermination = 0;
  return signal;
}

}  // namespace lexiphon
