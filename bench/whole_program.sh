#!/usr/bin/env bash
# Whole-program throughput on a large generated catalog, in one run:
#   (a) the I/O floor: reading the input with cat and writing a file of the
#       output's size with dd;
#   (w) the floor of the write rule: the same bytes written with one write
#       per record (dd with a record-sized block), since no record may be
#       held back after the write that completes it;
#   (b) tleconv FILE without a terminal (standard input and output not ttys);
#   (c) tleconv FILE in an 80 x 25 tmux pane;
# alternating, several rounds, medians reported; then the peak memory of
# (b) for 10,000 and 1,000,000 sets.
#
# Usage: bench/whole_program.sh [PROGRAM] [SETS] [ROUNDS]
#   PROGRAM defaults to build/bench/src/tleconv (cmake --preset bench).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/bench/src/tleconv}")
sets=${2:-200000}
rounds=${3:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-bench-XXXXXX")
socket="tleconv-bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

echo "generating $sets sets..."
python3 "$here/../tests/support/make_catalog.py" "$sets" "$work/catalog.tle"
input_bytes=$(stat -c %s "$work/catalog.tle")

# One run to learn the output's size.
cp "$work/catalog.tle" "$work/in.tle"
(cd "$work" && "$program" in.tle </dev/null >/dev/null)
output_bytes=$(stat -c %s "$work/AMSAT.ITK")
blocks=$(( (output_bytes + 65535) / 65536 ))

record_bytes=$(( output_bytes / sets ))

floor_ns=(); write_ns=(); plain_ns=(); pane_ns=()
for ((round = 1; round <= rounds; round++)); do
  # (a) the I/O floor
  start=$(now)
  cat "$work/catalog.tle" >/dev/null
  dd if=/dev/zero of="$work/floor.bin" bs=65536 count="$blocks" status=none
  floor_ns+=($(( $(now) - start )))

  # (w) one write per record
  start=$(now)
  cat "$work/catalog.tle" >/dev/null
  dd if=/dev/zero of="$work/floor.bin" bs="$record_bytes" count="$sets" status=none
  write_ns+=($(( $(now) - start )))

  # (b) without a terminal
  cp "$work/catalog.tle" "$work/in.tle"
  start=$(now)
  (cd "$work" && "$program" in.tle </dev/null >/dev/null)
  plain_ns+=($(( $(now) - start )))

  # (c) in a tmux pane of 80 x 25; the pane times the program itself
  cp "$work/catalog.tle" "$work/in.tle"
  rm -f "$work/pane.ns"
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$work' && s=\$(date +%s%N) && '$program' in.tle && e=\$(date +%s%N) && echo \$((e - s)) > pane.tmp && mv pane.tmp pane.ns"
  while [ ! -f "$work/pane.ns" ]; do sleep 0.05; done
  pane_ns+=($(cat "$work/pane.ns"))
  tmux -L "$socket" kill-server 2>/dev/null || true
done

a=$(printf '%s\n' "${floor_ns[@]}" | median)
w=$(printf '%s\n' "${write_ns[@]}" | median)
b=$(printf '%s\n' "${plain_ns[@]}" | median)
c=$(printf '%s\n' "${pane_ns[@]}" | median)

report() {  # name nanoseconds
  awk -v name="$1" -v ns="$2" -v sets="$sets" \
    'BEGIN { printf "  %-28s %9.1f ms  %12.0f sets/s\n", name, ns / 1e6, sets / (ns / 1e9) }'
}
echo
echo "input: $sets sets, $input_bytes bytes; output: $output_bytes bytes; medians of $rounds rounds"
report "(a) I/O floor (cat + dd)" "$a"
report "(w) one write per record" "$w"
report "(b) tleconv, no terminal" "$b"
report "(c) tleconv, tmux 80 x 25" "$c"
awk -v a="$a" -v w="$w" -v b="$b" -v c="$c" \
  'BEGIN { printf "  (b)/(a) = %.2f   (w)/(a) = %.2f   (b)/(w) = %.2f   (c)/(b) = %.2f\n", b / a, w / a, b / w, c / b }'

echo
echo "peak memory without a terminal (GNU time, maximum resident set):"
for n in 10000 1000000; do
  python3 "$here/../tests/support/make_catalog.py" "$n" "$work/mem.tle"
  rm -f "$work/AMSAT.ITK"
  kb=$(cd "$work" && /usr/bin/time -f %M "$program" mem.tle </dev/null 2>&1 >/dev/null | tail -n 1)
  printf '  %9d sets: %6d KiB\n' "$n" "$kb"
done
