#!/usr/bin/env bash
# The benchmark catalog as a two-line file and as OMM in CSV, JSON, XML and
# KVN (bench/make_omm_catalogs.py writes the same sets in each): the time of
# tleconv FILE without a terminal on each, alternating, several rounds,
# medians and their ratio to the two-line file's; then the peak memory
# (GNU time's maximum resident set) of each format at two catalog sizes.
#
# Usage: bench/omm_formats.sh [PROGRAM] [SETS] [ROUNDS]
#   PROGRAM defaults to build/bench/src/tleconv (cmake --preset bench).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/bench/src/tleconv}")
sets=${2:-200000}
rounds=${3:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-omm-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
formats=(tle csv json xml kvn)

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

catalog() {  # catalog SETS STEM: STEM.tle and its four OMM files
  python3 "$here/../tests/support/make_catalog.py" "$1" "$2.tle"
  python3 "$here/make_omm_catalogs.py" "$2.tle" "$2"
}

# Runs the program on a fresh copy (it appends CR LF to its input).
run() {  # run FILE
  cp "$1" "$work/in.${1##*.}"
  (cd "$work" && "$program" "in.${1##*.}" </dev/null >"$work/out.txt")
}

echo "generating $sets sets in each format..."
catalog "$sets" "$work/catalog"

# One run of each to check that every format gives the same records (a
# decay of "-.00000000" in a two-line set too: its OMM entry's -0.00000000
# keeps the minus).
run "$work/catalog.tle"
mv "$work/AMSAT.ITK" "$work/tle.itk"
records=$(grep -c '^Satellite: ' "$work/tle.itk")
for format in "${formats[@]:1}"; do
  run "$work/catalog.$format"
  got=$(grep -c '^Satellite: ' "$work/AMSAT.ITK" || true)
  differing=$(cmp -l "$work/tle.itk" "$work/AMSAT.ITK" 2>/dev/null | wc -l || true)
  echo "  $format: $got records of $records, $differing bytes differ"
  [ "$got" -eq "$records" ] || { echo "$format does not give every record" >&2; exit 1; }
done

declare -A times
for ((round = 1; round <= rounds; round++)); do
  for format in "${formats[@]}"; do
    cp "$work/catalog.$format" "$work/in.$format"
    rm -f "$work/AMSAT.ITK"
    start=$(now)
    (cd "$work" && "$program" "in.$format" </dev/null >/dev/null)
    times[$format]+="$(( $(now) - start )) "
  done
done

echo
echo "time without a terminal: $sets sets, medians of $rounds rounds"
tle=$(printf '%s\n' ${times[tle]} | median)
for format in "${formats[@]}"; do
  ns=$(printf '%s\n' ${times[$format]} | median)
  bytes=$(stat -c %s "$work/catalog.$format")
  awk -v f="$format" -v ns="$ns" -v tle="$tle" -v bytes="$bytes" -v sets="$sets" \
    'BEGIN { printf "  %-5s %11d bytes %9.1f ms %9.0f sets/s  %5.2f x two-line\n", f, bytes, ns / 1e6, sets / (ns / 1e9), ns / tle }'
done

echo
echo "peak memory without a terminal (GNU time, maximum resident set):"
for n in $((sets / 10)) "$sets"; do
  catalog "$n" "$work/mem"
  for format in "${formats[@]}"; do
    cp "$work/mem.$format" "$work/in.$format"
    rm -f "$work/AMSAT.ITK"
    kb=$(cd "$work" && /usr/bin/time -f %M "$program" "in.$format" </dev/null 2>&1 >/dev/null | tail -n 1)
    bytes=$(stat -c %s "$work/mem.$format")
    awk -v n="$n" -v f="$format" -v kb="$kb" -v bytes="$bytes" \
      'BEGIN { printf "  %7d sets  %-5s %11d bytes %8d KiB  %5.2f x the file\n", n, f, bytes, kb, kb * 1024 / bytes }'
  done
done
