/*
 * Creates the Host through which system calls are made; the caller owns it.
 */
#include "console/host.h"

namespace lexiphon {
std::unique_ptr<Host> MakeSystemHost() { return std::make_unique<Host>(); }
}  // namespace lexiphon
