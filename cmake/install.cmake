# What `cmake --install` puts on a machine, and the Debian package that CPack
# makes of it (`cmake --build BUILD --target package`, or tools/package).
include(GNUInstallDirs)

install(TARGETS lexiphon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The web server that `lexiphon serve` starts, found from the program's own
# place: ../libexec/lexiphon/ of its bin/.
if(TARGET lexiphon-serve)
  install(TARGETS lexiphon-serve RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/lexiphon)
endif()
install(FILES doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The words that readings leave out unless asked for: compiled into the
# program, and here for anyone who wants to know which they are.
install(FILES data/offensive-words DESTINATION ${CMAKE_INSTALL_DATADIR}/lexiphon)

# The manual page and the changelog go out compressed with gzip -9n, as
# Debian keeps them: the best compression, and no name or time in the header,
# so that the same sources make the same package.
find_program(LEXIPHON_GZIP gzip)
function(lexiphon_install_compressed source destination)
  get_filename_component(name ${source} NAME)
  if(NOT LEXIPHON_GZIP)
    install(FILES ${source} DESTINATION ${destination})
    return()
  endif()
  set(compressed ${PROJECT_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/compressed
    COMMAND sh -c "\"$0\" -9n <\"$1\" >\"$2\"" ${LEXIPHON_GZIP} ${source} ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  add_custom_target(compress_${name} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()

lexiphon_install_compressed(${PROJECT_SOURCE_DIR}/doc/lexiphon.1 ${CMAKE_INSTALL_MANDIR}/man1)
lexiphon_install_compressed(${PROJECT_SOURCE_DIR}/doc/changelog ${CMAKE_INSTALL_DOCDIR})

# The changelog's first entry names the version being released.
file(STRINGS doc/changelog newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^lexiphon \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "doc/changelog: the first entry is not version ${PROJECT_VERSION}: "
                      "\"${newest_entry}\"")
endif()
# So does every release the manual names (its header, the --version example).
file(STRINGS doc/lexiphon.1 manual_releases REGEX "[Ll][Ee][Xx][Ii][Pp][Hh][Oo][Nn] [0-9]+[.][0-9]")
foreach(line IN LISTS manual_releases)
  string(REGEX MATCHALL "[Ll][Ee][Xx][Ii][Pp][Hh][Oo][Nn] [0-9][0-9.]*[0-9]" named "${line}")
  foreach(release IN LISTS named)
    if(NOT release MATCHES " ${PROJECT_VERSION}$")
      message(FATAL_ERROR "doc/lexiphon.1 names \"${release}\", not version ${PROJECT_VERSION}")
    endif()
  endforeach()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lexiphon)
set(CPACK_PACKAGE_VENDOR "The LEXIPHON project")
set(CPACK_PACKAGE_CONTACT "The LEXIPHON team <lexiphon@example.org>"
    CACHE STRING "The package's maintainer, as Name <address>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from the shared libraries the program links, by dpkg-shlibdeps.
# libcups is loaded only to print through CUPS, so it is recommended; so is
# scowl, whose word lists `lexiphon words` reads by default (wamerican's
# plain list when scowl is missing).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(LEXIPHON_WITH_CUPS)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcups2, scowl")
else()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS scowl)
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS wamerican)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION
    "LEXIPHON lists every letter word that a seven-digit telephone number spells
on a telephone dial (2 = ABC, 3 = DEF, ... 9 = WXY; 0 and 1 stand for
themselves). In a terminal of 80 by 24 or more, the user types the number
and gets the complete list on the screen, appended to a list file or sent to
the printer; when the disk or the printer fails, a recovery screen names the
likely cause and lets the user retry the failed step. Beside it, for people
and scripts: lexiphon list prints every letter word of a number of up to 20
digits, lexiphon words the readings that a dictionary finds, best first by
how common their words are (1-800-FLOWERS), lexiphon rank numbers by their
best reading, and lexiphon number the digits that a text dials.")
include(CPack)
