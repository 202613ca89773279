#include "console/channels/printer/cups_library.h"

#ifdef LEXIPHON_WITH_CUPS

#include <dlfcn.h>

namespace lexiphon {
namespace {

constexpr const char* kLibraryName = "libcups.so.2";

const CupsLibrary* Load() {
  // Never closed: the library stays for the rest of the run, like any other.
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  static CupsLibrary library;
  bool complete = true;
#define LEXIPHON_CUPS_LOOKUP(name)                                          \
  library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  complete = complete && library.name != nullptr;
  LEXIPHON_CUPS_FUNCTIONS(LEXIPHON_CUPS_LOOKUP)
#undef LEXIPHON_CUPS_LOOKUP
  return complete ? &library : nullptr;
}

}  // namespace

const CupsLibrary* LoadCupsLibrary() {
  static const CupsLibrary* const library = Load();
  return library;
}

}  // namespace lexiphon

#endif  // LEXIPHON_WITH_CUPS
