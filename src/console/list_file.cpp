/*
 * Gives ListFile's operations empty bodies: text is dropped and IsOpen stays false.
 */
#include "console/list_file.h"

namespace lexiphon {
void ListFile::Open(std::string_view) {}
void ListFile::WriteText(std::string_view) {}
void ListFile::WriteLine(std::string_view) {}
void ListFile::Close() {}
}  // namespace lexiphon
