/*
 * All four functions here return at once, leaving the Program untouched.
 */
#include "words/recovery.h"
#include "program.h"
namespace lexiphon {
void InstallRecoveryScreens(Program&) {}
void DrawErrorHeading(Program&) {}
void DiskRecoveryScreen(Program&) {}
void PrinterRecoveryScreen(Program&) {}
}  // namespace lexiphon
