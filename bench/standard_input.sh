#!/usr/bin/env bash
# Whole-program wall time of one catalog handed over three ways: named on
# the command line, redirected to standard input (`tleconv - < FILE`), and
# piped (`cat FILE | tleconv -`); several rounds, medians reported, and the
# AMSAT.ITK of each way compared with the named file's.
#
# Usage: bench/standard_input.sh [PROGRAM] [SETS] [ROUNDS]
#   PROGRAM defaults to build/bench/src/tleconv (cmake --preset bench).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/bench/src/tleconv}")
sets=${2:-200000}
rounds=${3:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

echo "generating $sets sets..."
python3 "$here/make_catalog.py" "$sets" "$work/catalog.tle"

reference=""
for way in named redirected piped; do
  times=()
  for ((round = 1; round <= rounds; round++)); do
    cp "$work/catalog.tle" "$work/in.tle"
    start=$(now)
    case $way in
      named) (cd "$work" && "$program" in.tle </dev/null >/dev/null) ;;
      redirected) (cd "$work" && "$program" - <in.tle >/dev/null) ;;
      piped) (cd "$work" && cat in.tle | "$program" - >/dev/null) ;;
    esac
    times+=($(( ($(now) - start) / 1000000 )))
  done
  records=$(md5sum <"$work/AMSAT.ITK")
  [[ -z $reference ]] && reference=$records
  same=$([[ $records == "$reference" ]] && echo "same records" || echo "OTHER RECORDS")
  printf '%-11s %6s ms  (%s)  %s\n' "$way" "$(printf '%s\n' "${times[@]}" | median)" "${times[*]}" "$same"
done
