# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX thread
# model, g++-mingw-w64-x86-64-posix): a console program that needs only
# Windows' own DLLs, libstdc++, libgcc and winpthread linked in.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TLECONV_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TLECONV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TLECONV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TLECONV_MINGW_PREFIX}-windres)

# The libraries built for Windows (simdjson, expat) live under this prefix.
set(TLECONV_WINDOWS_DEPS "" CACHE PATH "Where the Windows builds of simdjson and expat are installed")
set(CMAKE_FIND_ROOT_PATH /usr/${TLECONV_MINGW_PREFIX} ${TLECONV_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
