#!/usr/bin/env bash
# The end-to-end runs once under valgrind's memcheck: a file on the command
# line, two files on it, a prompted run of two files and a missing one,
# hostile inputs, --help and an unknown option.
# Any memory error or leak fails.
#
# Usage: tests/e2e/valgrind-e2e.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-valgrind-XXXXXX")
trap 'rm -rf "$work"' EXIT

memcheck() {  # memcheck NAME EXIT-STATUS STDIN ARGS...
  local name=$1 expected=$2 input=$3 status=0
  shift 3
  (cd "$work" && printf '%b' "$input" | valgrind --quiet --error-exitcode=99 --leak-check=full \
      --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
      "$program" "$@" >"$work/$name.out" 2>"$work/$name.valgrind") || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "memcheck found errors in: $name (exit status $status, expected $expected)" >&2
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

# The exit status: 0 when every file was converted, 1 after a failure message.
memcheck command-line 0 "" sample.tle
memcheck several-files 0 "" sample.tle SECOND.TLE
memcheck prompted 1 "sample.tle\no\nsecond.tle\no\nmissing.txt\no\nfolder\nn\n"
memcheck random-bytes 1 "" random.bin
memcheck unclosed-quote 1 "" quote.txt
memcheck eof-mark 1 "" eof-mark.txt
memcheck end-of-input 0 "sample.tle\n"
memcheck help 0 "" --help
memcheck usage-error 2 "" -x
memcheck omm-csv 0 "" sample.csv
memcheck omm-kvn 0 "" sample.kvn
memcheck omm-broken 1 "" broken.csv

# OMM in JSON and XML, whole and cut short (the JSON parser then reads up to
# the fault only).
cp "$root/examples/amateur-sample.json" "$work/sample.json"
cp "$root/examples/amateur-sample.xml" "$work/sample.xml"
head -c 5000 "$root/examples/amateur-sample.json" >"$work/cut.json"
head -c 5000 "$root/examples/amateur-sample.xml" >"$work/cut.xml"
memcheck json 0 "" sample.json
memcheck xml 0 "" sample.xml
memcheck json-cut 1 "" cut.json
memcheck xml-cut 1 "" cut.xml
