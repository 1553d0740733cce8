#!/usr/bin/env bash
# Runs the program on large hostile inputs without a terminal and reports,
# for each, how it ended, its time, peak memory and exit status, and what
# AMSAT.ITK holds.
#
# Usage: bench/hostile_inputs.sh [PROGRAM]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/bench/src/tleconv}")
work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-hostile-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

run() {  # run LABEL NAME
  local label=$1 name=$2
  rm -f AMSAT.ITK
  local stats
  # A failure message gives exit status 1; the status is reported, not fatal.
  stats=$( { /usr/bin/time -f '%e s, %M KiB, status %x' "$program" "$name" </dev/null >out.txt; } 2>&1 | tail -n 1 || true)
  local last
  last=$(grep -v '^$' out.txt | tail -n 1)
  printf '%-38s %-28s %8s bytes in AMSAT.ITK  last line: %s\n' "$label" "$stats" "$(stat -c %s AMSAT.ITK)" "$last"
}

head -c 100000000 /dev/urandom >random.bin
run "100 MB of random bytes" random.bin
# Random bytes end their data at the first 0x1A; without one, all are read.
head -c 100000000 /dev/urandom | tr -d '\032' >random-no-eof.bin
run "100 MB of random bytes, no 0x1A" random-no-eof.bin

{ head -c 50000000 /dev/zero | tr '\0' 'x'; printf '\r\n'; } >longline.txt
run "one line of 50 MB" longline.txt

head -c 50000000 /dev/zero | tr '\0' ',' >commas.txt
run "50 MB of commas" commas.txt

{ head -c 100001 /dev/zero | tr '\0' '"'; printf '\r\nname\r\n'; } >quotes.txt
run "100,001 double quotes (one unclosed)" quotes.txt

python3 "$here/../tests/support/make_catalog.py" 200000 catalog.tle
run "200,000 valid sets (for scale)" catalog.tle
