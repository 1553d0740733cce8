#!/usr/bin/env bash
# The end-to-end runs once under valgrind's memcheck: a file on the command
# line, a prompted run of two files and a missing one, and hostile inputs.
# Any memory error or leak fails.
#
# Usage: scripts/valgrind-e2e.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-valgrind-XXXXXX")
trap 'rm -rf "$work"' EXIT

memcheck() {  # memcheck NAME STDIN ARGS...
  local name=$1 input=$2
  shift 2
  if ! (cd "$work" && printf '%b' "$input" | valgrind --quiet --error-exitcode=99 --leak-check=full \
      --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
      "$program" "$@" >"$work/$name.out" 2>"$work/$name.valgrind"); then
    echo "memcheck found errors in: $name" >&2
    cat "$work/$name.valgrind" >&2
    exit 1
  fi
  echo "memcheck clean: $name"
}

cp "$root/examples/amateur-sample.tle" "$work/sample.tle"
cp "$root/examples/amateur-sample.tle" "$work/SECOND.TLE"
head -c 200000 /dev/urandom >"$work/random.bin"
printf '"unclosed quote\r\n1 25544U' >"$work/quote.txt"
printf 'A\x1aB\r\n' >"$work/eof-mark.txt"
mkdir "$work/folder"
cp "$root/examples/amateur-sample.csv" "$work/sample.csv"
cp "$root/examples/amateur-sample.kvn" "$work/sample.kvn"
printf 'EPOCH,MEAN_MOTION,NORAD_CAT_ID\r\n2024-01-01T00:00:00,15.5,5\r\n"unclosed' >"$work/broken.csv"

memcheck command-line "" sample.tle
memcheck prompted "sample.tle\no\nsecond.tle\no\nmissing.txt\no\nfolder\nn\n"
memcheck random-bytes "" random.bin
memcheck unclosed-quote "" quote.txt
memcheck eof-mark "" eof-mark.txt
memcheck end-of-input "sample.tle\n"
memcheck omm-csv "" sample.csv
memcheck omm-kvn "" sample.kvn
memcheck omm-broken "" broken.csv

# OMM in JSON and XML, whole and cut short (the JSON parser then reads up to
# the fault only).
cp "$root/examples/amateur-sample.json" "$work/sample.json"
cp "$root/examples/amateur-sample.xml" "$work/sample.xml"
head -c 5000 "$root/examples/amateur-sample.json" >"$work/cut.json"
head -c 5000 "$root/examples/amateur-sample.xml" >"$work/cut.xml"
memcheck json "" sample.json
memcheck xml "" sample.xml
memcheck json-cut "" cut.json
memcheck xml-cut "" cut.xml
