#!/usr/bin/env bash
# Runs a Windows test program under wine: the emulator of the windows-tests
# build (CMAKE_CROSSCOMPILING_EMULATOR), for the tests' discovery in the
# build and for their runs under ctest.
#
# On a loaded machine wine has been seen to end a program at its start, with
# status 1 and no output, or to leave it hanging once it has written its
# output, while programs started side by side bring up the prefix's wine
# server and services. A discovery (--gtest_list_tests) only lists the tests
# and may safely run again: it is given 15 s a try and three tries. Every
# other run is wine's own, once; ctest runs a failed test once more (the
# windows-tests test preset's repeat).
set -uo pipefail
listing=false
for argument in "$@"; do
  [ "$argument" = --gtest_list_tests ] && listing=true
done
if ! $listing; then
  exec wine "$@"
fi
out=$(mktemp "${TMPDIR:-/tmp}/tleconv-list-XXXXXX")
trap 'rm -f "$out"' EXIT
status=1
for try in 1 2 3; do
  timeout 15 wine "$@" >"$out"
  status=$?
  [ "$status" -eq 0 ] && [ -s "$out" ] && break
  echo "wine_emulator: try $try of listing $1's tests ended with status $status" >&2
done
cat "$out"
exit "$status"
