// libcups, loaded the first time the printer asks a CUPS server anything.
//
// libcups brings some thirty libraries with it (TLS, Kerberos, D-Bus, Avahi):
// loaded at start they would double the program's memory and start-up time
// for every run, also the many that never print. So the program is not
// linked with it; the functions it uses are looked up in libcups.so.2 when
// the first printout needs them.
#pragma once

#ifdef LEXIPHON_WITH_CUPS

#include <cups/cups.h>

namespace lexiphon {

// The functions of libcups that the spooler calls.
// clang-format off
#define LEXIPHON_CUPS_FUNCTIONS(X) \
  X(cupsDoRequest)                 \
  X(cupsEncryption)                \
  X(cupsFreeDests)                 \
  X(cupsGetNamedDest)              \
  X(cupsGetResponse)               \
  X(cupsLastError)                 \
  X(cupsServer)                    \
  X(cupsSetPasswordCB2)            \
  X(cupsStartDocument)             \
  X(cupsUser)                      \
  X(cupsWriteRequestData)          \
  X(httpAssembleURIf)              \
  X(httpClose)                     \
  X(httpConnect2)                  \
  X(httpFlushWrite)                \
  X(httpSetTimeout)                \
  X(ippAddBoolean)                 \
  X(ippAddInteger)                 \
  X(ippAddString)                  \
  X(ippAddStrings)                 \
  X(ippDelete)                     \
  X(ippFindAttribute)              \
  X(ippFirstAttribute)             \
  X(ippGetBoolean)                 \
  X(ippGetCount)                   \
  X(ippGetGroupTag)                \
  X(ippGetInteger)                 \
  X(ippGetName)                    \
  X(ippGetStatusCode)              \
  X(ippGetString)                  \
  X(ippNewRequest)                 \
  X(ippNextAttribute)              \
  X(ippPort)
// clang-format on

struct CupsLibrary {
#define LEXIPHON_CUPS_POINTER(name) decltype(&::name) name = nullptr;
  LEXIPHON_CUPS_FUNCTIONS(LEXIPHON_CUPS_POINTER)
#undef LEXIPHON_CUPS_POINTER
};

// The library, loaded on the first call; nullptr when the machine has no
// libcups.so.2 (or one without these functions), which the spooler answers
// as a server that cannot be reached.
const CupsLibrary* LoadCupsLibrary();

}  // namespace lexiphon

#endif  // LEXIPHON_WITH_CUPS
