/*
 * Keeps two process-wide flags that a signal handler and ordinary code share.
 */
#include "console/program_end.h"

#include <csignal>

namespace lexiphon {
namespace {

// The language lets a signal handler store to this type, unlike a plain int.
volatile std::sig_atomic_t gPendingTermination = 0;
volatile std::sig_atomic_t gListFileOpen = 0;

}  // namespace

int PendingTermination() { return gPendingTermination; }

void NoteTermination(int signal) { gPendingTermination = signal; }

int TakeTermination() {
  int signal = gPendingTermination;
  gPendingTermination = 0;
  return signal;
}

void NoteListFileOpen(bool open) { gListFileOpen = open ? 1 : 0; }

bool ListFileIsOpen() { return gListFileOpen != 0; }

}  // namespace lexiphon
