# Installs the build into a fresh prefix and checks that the program and its
# man page are where users look for them, the page showing the program's
# version.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(path bin/tleconv share/man/man1/tleconv.1)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "${path} was not installed")
  endif()
endforeach()
file(READ "${PREFIX}/share/man/man1/tleconv.1" page)
if(NOT page MATCHES "\\.TH TLECONV 1 [^\n]* \"tleconv ${VERSION}\"")
  message(FATAL_ERROR "the man page has no .TH line with the version ${VERSION}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
