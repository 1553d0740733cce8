#!/usr/bin/env bash
# The build refuses any processor but x86-64: a configure for another
# processor (here a toolchain file naming aarch64, with this machine's g++)
# stops with the message that names it.
#
# Usage: processor_check_test.sh ROOT
set -euo pipefail
root=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-processor-XXXXXX")
trap 'rm -rf "$work"' EXIT

printf 'set(CMAKE_SYSTEM_NAME Linux)\nset(CMAKE_SYSTEM_PROCESSOR aarch64)\nset(CMAKE_CXX_COMPILER g++)\n' \
  >"$work/aarch64.cmake"
status=0
cmake -S "$root" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$work/aarch64.cmake" -DTLECONV_BUILD_TESTS=OFF \
  >"$work/out" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
  echo "FAIL: a configure for aarch64 went through"
  cat "$work/out"
  exit 1
fi
if ! tr '\n' ' ' <"$work/out" | tr -s ' ' | grep -qF "tleconv is built for x86-64 only (its arithmetic is the x87 extended format), not for the processor aarch64"; then
  echo "FAIL: a configure for aarch64 failed without naming the processor"
  cat "$work/out"
  exit 1
fi
echo "ok: aarch64 refused"
