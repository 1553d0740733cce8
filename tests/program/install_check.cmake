# Installs the build into a fresh prefix and checks that the program and the
# user's pages are where users look for them: the man page showing the
# program's version, and README.md and CHANGELOG.md in the documentation
# folder, each the source's own file.
get_filename_component(SOURCE "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(path bin/tleconv share/man/man1/tleconv.1 share/doc/tleconv/README.md share/doc/tleconv/CHANGELOG.md)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "${path} was not installed")
  endif()
endforeach()
file(READ "${PREFIX}/share/man/man1/tleconv.1" page)
if(NOT page MATCHES "\\.TH TLECONV 1 [^\n]* \"tleconv ${VERSION}\"")
  message(FATAL_ERROR "the man page has no .TH line with the version ${VERSION}")
endif()
foreach(name README.md CHANGELOG.md)
  file(SHA256 "${PREFIX}/share/doc/tleconv/${name}" installed)
  file(SHA256 "${SOURCE}/${name}" source)
  if(NOT installed STREQUAL source)
    message(FATAL_ERROR "share/doc/tleconv/${name} is not the source's ${name}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
