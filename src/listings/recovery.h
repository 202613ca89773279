#pragma once

namespace lexiphon {
struct Program;
// Installs the disk and printer recovery screens as the failure transfer's
// handlers.
void InstallRecoveryScreens(Program& program);
void DrawErrorHeading(Program& program);
void DiskRecoveryScreen(Program& program);
void PrinterRecoveryScreen(Program& program);
}  // namespace lexiphon
