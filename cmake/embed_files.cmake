# Writes a C++ header that holds files as byte arrays, run at build time:
#   cmake -DOUTPUT=header.h -DFILES="a.html;b.js" -DNAMES="kA;kB" -P embed_files.cmake
# Each file becomes `inline constexpr std::string_view NAME`, byte for byte,
# whatever it holds: no escaping, no limit of a string literal's length.
cmake_minimum_required(VERSION 3.25)
list(LENGTH FILES count)
math(EXPR last "${count} - 1")
set(text "// Made by CMake (cmake/embed_files.cmake) from the page's files: do not edit.\n")
string(APPEND text "#pragma once\n\n#include <string_view>\n\nnamespace lexiphon::page_files {\n")
foreach(i RANGE ${last})
  list(GET FILES ${i} file)
  list(GET NAMES ${i} name)
  file(READ ${file} bytes HEX)
  string(LENGTH "${bytes}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
  string(APPEND text "\ninline constexpr char ${name}Bytes[] = {${bytes}'\\0'};\n")
  string(APPEND text "inline constexpr std::string_view ${name}(${name}Bytes, ${size});\n")
endforeach()
string(APPEND text "\n}  // namespace lexiphon::page_files\n")
# Written only when it changed, so that an unchanged page compiles nothing.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${text}")
