#!/usr/bin/env bash
# Checks that this machine has what building tleconv needs, and installs what
# is missing from Debian's packages when run as root. Otherwise prints the
# apt-get line to run and fails.
#
# Usage: scripts/ensure-deps.sh [run|windows|all]
#   run      what building and running the program needs: the compiler,
#            CMake, make and the libraries it links (make run)
#   windows  that and what cross-building tleconv.exe needs: mingw-w64,
#            dpkg-source for the libraries' Debian sources, and wine, under
#            which the libraries built for Windows are proved (make windows)
#   all      run, windows and what the tests, the sanitizer build, the fuzz
#            targets, wine and the packages need (make test); the default
set -euo pipefail
set_name=${1:-all}
case $set_name in
  run | windows | all) ;;
  *)
    echo "usage: $0 [run|windows|all]" >&2
    exit 2
    ;;
esac

packages=()
need() {  # need <package> <test command...>
  local package=$1
  shift
  "$@" >/dev/null 2>&1 || packages+=("$package")
}

need g++ command -v g++
need cmake command -v cmake
need make command -v make
# The libraries the program links: JSON and XML for the OMM readers.
need libsimdjson-dev test -f /usr/include/simdjson.h
need libexpat1-dev test -f /usr/include/expat.h
if [ "$set_name" != run ]; then
  need g++-mingw-w64-x86-64-posix command -v x86_64-w64-mingw32-g++-posix
  need dpkg-dev command -v dpkg-source
  need zip command -v zip
  need wine command -v wine
  need wine64 test -x /usr/lib/wine/wine64
fi
if [ "$set_name" = all ]; then
  need libgtest-dev test -f /usr/include/gtest/gtest.h
  need libgmock-dev test -f /usr/include/gmock/gmock.h
  need tmux command -v tmux
  need python3-minimal command -v python3
  need valgrind command -v valgrind
  need clang command -v clang++
  need libclang-rt-14-dev sh -c 'ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a'
fi

# Expat before 2.5.0-1+deb12u2 rescans an unfinished token at every block
# (CVE-2023-52425): a long token costs time growing with its square. An
# installed expat older than the archive's is brought up to it.
upgrades=()
expat_installed=$(dpkg-query -W -f='${Version}' libexpat1 2>/dev/null || true)
expat_candidate=$(apt-cache policy libexpat1 2>/dev/null | awk '/Candidate:/ {print $2}')
if [ -n "$expat_installed" ] && [ -n "$expat_candidate" ] && [ "$expat_candidate" != "(none)" ] &&
  dpkg --compare-versions "$expat_installed" lt "$expat_candidate"; then
  upgrades+=(libexpat1)
  dpkg-query -W libexpat1-dev >/dev/null 2>&1 && upgrades+=(libexpat1-dev)
fi
if [ ${#upgrades[@]} -ne 0 ]; then
  upgrade_line="apt-get install -y --no-install-recommends ${upgrades[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "libexpat1 $expat_installed is older than the archive's $expat_candidate" >&2
    echo "bring it up to date with: sudo $upgrade_line" >&2
  else
    echo "upgrading libexpat1 $expat_installed to $expat_candidate" >&2
    DEBIAN_FRONTEND=noninteractive $upgrade_line </dev/null
  fi
fi

if [ ${#packages[@]} -eq 0 ]; then
  exit 0
fi

line="apt-get install -y --no-install-recommends ${packages[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "tleconv needs: ${packages[*]}" >&2
  echo "install them with: sudo $line" >&2
  exit 1
fi

echo "installing: ${packages[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if ! $line </dev/null; then
  apt-get update </dev/null
  $line </dev/null
fi
