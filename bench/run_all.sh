#!/usr/bin/env bash
# Every whole-program figure of bench/RESULTS.md, in one run, on real sets:
# the bundled sample's sets and their Alpha-5 renumbering (examples/),
# repeated to the sizes, as a two-line file and as OMM in CSV, KVN, JSON and
# XML (bench/make_omm_catalogs.py writes the same sets in each).
#
#   1. time without a terminal, alternating, several rounds, medians: the
#      big-block I/O floor (read the input; write the output's bytes in
#      blocks of 64 KiB), the two-line file and each OMM format; printed as
#      the two-line file's ratio to the floor and each format's to the
#      two-line file;
#   2. peak memory (GNU time's maximum resident set) at 20k, 200k and 1M
#      sets in every format;
#   3. user-space instructions per set, two-line file, from callgrind: the
#      marginal cost from 2k to 20k sets, which start-up does not blur.
#
# Usage: bench/run_all.sh [PROGRAM]
#   PROGRAM defaults to build/run/src/tleconv, the build users run:
#     cmake --preset run && cmake --build --preset run
#   SETS (default 200000) and ROUNDS (default 5) change the timed catalog.
# Takes about two to four minutes; nothing else should load the machine.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/run/src/tleconv}")
sets=${SETS:-200000}
rounds=${ROUNDS:-5}
sources=("$here/../examples/amateur-sample.tle" "$here/../examples/amateur-sample-alpha5.tle")
formats=(tle csv kvn json xml)
work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-bench-all-XXXXXX")
trap 'rm -rf "$work"' EXIT

[ -x "$program" ] || { echo "no program at $program (cmake --preset run && cmake --build --preset run)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is needed for the instruction counts" >&2; exit 2; }

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

catalog() {  # catalog SETS STEM: STEM.tle and its four OMM files
  python3 "$here/repeat_sets.py" "$1" "$2.tle" "${sources[@]}"
  # The OMM files repeat the entries of the sources' sets in the same order.
  cat "${sources[@]}" >"$work/base.tle"
  python3 "$here/make_omm_catalogs.py" "$work/base.tle" "$2" "$1"
}

# The program on a fresh copy (it appends CR LF to its input), without a
# terminal; the copy is made before the clock starts.
run() {  # run FILE: prints the nanoseconds
  local copy="$work/in.${1##*.}"
  cp "$1" "$copy"
  rm -f "$work/AMSAT.ITK"
  local start
  start=$(now)
  (cd "$work" && "$program" "in.${1##*.}" </dev/null >/dev/null)
  echo $(( $(now) - start ))
}

echo "program: $program"
echo "generating $sets real sets in each format..."
catalog "$sets" "$work/catalog"

# Every format must give the records of the two-line file.
run "$work/catalog.tle" >/dev/null
mv "$work/AMSAT.ITK" "$work/tle.itk"
output_bytes=$(stat -c %s "$work/tle.itk")
blocks=$(( (output_bytes + 65535) / 65536 ))
records=$(grep -c '^Satellite: ' "$work/tle.itk")
[ "$records" -eq "$sets" ] || { echo "the two-line file gives $records records of $sets" >&2; exit 1; }
for format in "${formats[@]:1}"; do
  run "$work/catalog.$format" >/dev/null
  if ! cmp -s "$work/tle.itk" "$work/AMSAT.ITK"; then
    echo "$format does not give the records of the two-line file" >&2
    exit 1
  fi
done

declare -A times
for ((round = 1; round <= rounds; round++)); do
  start=$(now)
  cat "$work/catalog.tle" >/dev/null
  dd if=/dev/zero of="$work/floor.bin" bs=65536 count="$blocks" status=none
  times[floor]+="$(( $(now) - start )) "
  for format in "${formats[@]}"; do
    times[$format]+="$(run "$work/catalog.$format") "
  done
done

echo
echo "1. time without a terminal: $sets sets, output $output_bytes bytes, medians of $rounds rounds"
floor=$(printf '%s\n' ${times[floor]} | median)
tle=$(printf '%s\n' ${times[tle]} | median)
awk -v ns="$floor" 'BEGIN { printf "  %-5s %9.1f ms  (read the input, write the output in 64 KiB blocks)\n", "floor", ns / 1e6 }'
for format in "${formats[@]}"; do
  ns=$(printf '%s\n' ${times[$format]} | median)
  bytes=$(stat -c %s "$work/catalog.$format")
  awk -v f="$format" -v ns="$ns" -v tle="$tle" -v floor="$floor" -v bytes="$bytes" -v sets="$sets" 'BEGIN {
    printf "  %-5s %9.1f ms  %11d bytes  %9.0f sets/s  ", f, ns / 1e6, bytes, sets / (ns / 1e9)
    if (f == "tle") printf "%5.2f x the floor\n", ns / floor; else printf "%5.2f x two-line\n", ns / tle }'
done

echo
echo "2. peak memory without a terminal (maximum resident set, KiB)"
printf '  %8s' sets; printf ' %8s' "${formats[@]}"; echo
for n in 20000 200000 1000000; do
  if [ "$n" -eq "$sets" ]; then stem="$work/catalog"; else stem="$work/mem"; catalog "$n" "$stem"; fi
  printf '  %8d' "$n"
  for format in "${formats[@]}"; do
    cp "$stem.$format" "$work/in.$format"
    rm -f "$work/AMSAT.ITK"
    kb=$(cd "$work" && /usr/bin/time -f %M "$program" "in.$format" </dev/null 2>&1 >/dev/null | tail -n 1)
    printf ' %8d' "$kb"
  done
  echo
done
rm -f "$work"/mem.*

echo
echo "3. user-space instructions per set, two-line file (callgrind)"
declare -A instructions
for n in 2000 20000; do
  python3 "$here/repeat_sets.py" "$n" "$work/in.tle" "${sources[@]}"
  rm -f "$work/AMSAT.ITK"
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$n" \
    "$program" in.tle </dev/null >/dev/null 2>"$work/callgrind.$n.log")
  instructions[$n]=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.$n")
done
awk -v a="${instructions[2000]}" -v b="${instructions[20000]}" 'BEGIN {
  printf "  2k sets: %d, 20k sets: %d instructions; marginal %.0f per set\n", a, b, (b - a) / 18000 }'
