#!/usr/bin/env bash
# Every whole-program figure of bench/RESULTS.md, in one run, on real sets of
# every kind of orbit: ../shared/data/catalog-2000.tle (beside the repository)
# repeated by bench/repeat_sets.py, as a two-line file and as OMM in CSV, KVN,
# JSON and XML (bench/make_omm_catalogs.py writes the same sets in each).
# Every command, the floor included, runs on the same four processors
# (taskset -c 0-3): the XML reader and the set makers use as many threads as
# they find.
#
#   1. time without a terminal on 107 copies of the catalog (214,000 sets),
#      several rounds alternating the big-block I/O floor and the five files,
#      medians: the two-line file's wall time over the floor's, each OMM
#      format's over the two-line file's;
#   2. CPU (user + system) on 500 copies (1M sets), rounds alternating the
#      floor and the two-line file, medians: the two-line file's over the
#      floor's;
#   3. peak memory (the maximum resident set) at 20k, 214k and 1M sets in
#      every format;
#   4. instructions per set, two-line file, from callgrind, every thread: the
#      marginal cost from 2,000 to 20,000 sets, which start-up does not blur;
#   5. the figures beside their goals, and whether each is met.
#
# The floor is bench/io_floor.cc, built here with g++ -O2: inside one
# process, it reads the input in 64 KiB blocks and writes the output's size
# (that of the AMSAT.ITK the program makes from the same input) in 64 KiB
# blocks into a new file in the same folder; no exec, no pipe. The program's
# times and peak memory are its own, from wait4 (bench/measure_run.cc).
# Every format must give the records of the two-line file, at both sizes,
# before anything is timed.
#
# Usage: bench/run_all.sh [PROGRAM]
#   PROGRAM defaults to build/run/src/tleconv, the build users run (make run).
#   CATALOG=FILE    the sets repeated (default ../shared/data/catalog-2000.tle)
#   COPIES=107      copies for the timed catalog; BIG_COPIES=500 for the 1M one
#   ROUNDS=11       rounds of section 1; CPU_ROUNDS=5 of section 2
#   CPUS=0-3        the processors every command runs on
# Takes about two minutes on a quiet machine; others loading it make the
# times noisy, the ratios of one run less so, the instruction count not.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
program=$(realpath "${1:-$root/build/run/src/tleconv}")
source_catalog=$(realpath "${CATALOG:-$root/../shared/data/catalog-2000.tle}")
copies=${COPIES:-107}
big_copies=${BIG_COPIES:-500}
rounds=${ROUNDS:-11}
cpu_rounds=${CPU_ROUNDS:-5}
cpus=${CPUS:-0-3}
pin=(taskset -c "$cpus")
formats=(tle csv kvn json xml)
work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-bench-all-XXXXXX")
trap 'rm -rf "$work"' EXIT

[ -x "$program" ] || { echo "no program at $program (make run)" >&2; exit 2; }
[ -f "$source_catalog" ] || { echo "no catalog at $source_catalog (CATALOG=FILE)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is needed for the instruction counts" >&2; exit 2; }
command -v taskset >/dev/null || { echo "taskset (util-linux) is needed to pin the runs" >&2; exit 2; }

floor_program=$work/io_floor
runner=$work/measure_run
for tool in io_floor measure_run; do
  g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror "$here/$tool.cc" -o "$work/$tool"
done

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
largest() { sort -n | tail -n 1; }

# The sets in one copy of the catalog, as bench/repeat_sets.py finds them.
per_copy=$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import repeat_sets; print(len(repeat_sets.three_line_sets(sys.argv[2])))' \
  "$here" "$source_catalog")
sets=$(( copies * per_copy ))
big_sets=$(( big_copies * per_copy ))

catalog() {  # catalog SETS STEM: STEM.tle and its four OMM files, the same sets in the same order
  python3 "$here/repeat_sets.py" "$1" "$2.tle" "$source_catalog"
  python3 "$here/make_omm_catalogs.py" "$source_catalog" "$2" "$1"
}

# The program on a fresh copy (it appends CR LF to its input), without a
# terminal, pinned; the copy is made and the last AMSAT.ITK removed before
# the clock starts. Prints "wall_ns cpu_ns maxrss_kib".
run() {  # run FILE
  local name="in.${1##*.}"
  cp "$1" "$work/$name"
  rm -f "$work/AMSAT.ITK"
  "${pin[@]}" "$runner" "$work" "$work/stderr.txt" "$program" "$name" ||
    { echo "the program failed on $1: $(tail -n 1 "$work/stderr.txt")" >&2; exit 1; }
}

# The floor on INPUT for OUTPUT-BYTES, into a new file beside AMSAT.ITK.
# Prints "wall_ns cpu_ns".
floor() {  # floor INPUT OUTPUT-BYTES
  rm -f "$work/floor.bin"
  "${pin[@]}" "$floor_program" "$1" "$2" "$work/floor.bin" | awk '{ print $1, $2 }'
}

# Every format must give the records of the two-line file; prints the
# output's bytes.
same_records() {  # same_records STEM SETS
  run "$1.tle" >/dev/null
  mv "$work/AMSAT.ITK" "$work/tle.itk"
  local records
  records=$(grep -c '^Satellite: ' "$work/tle.itk")
  [ "$records" -eq "$2" ] || { echo "the two-line file gives $records records of $2" >&2; exit 1; }
  for format in "${formats[@]:1}"; do
    run "$1.$format" >/dev/null
    cmp -s "$work/tle.itk" "$work/AMSAT.ITK" || { echo "$format does not give the records of the two-line file" >&2; exit 1; }
  done
  stat -c %s "$work/tle.itk"
  rm -f "$work/tle.itk" "$work/AMSAT.ITK"
}

cpu_model=$(awk -F ': ' '/^model name/ && !m { m = $2 } /^cpu family/ && !f { f = $2 } /^model[[:space:]]*:/ && !n { n = $2 }
  END { printf "%s, family %s model %s", m, f, n }' /proc/cpuinfo)
echo "program: $program"
echo "commit: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
echo "machine: $(nproc) processors ($cpu_model), every command on processors $cpus"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "sets: $(basename "$source_catalog") ($per_copy sets) x $copies = $sets, x $big_copies = $big_sets"

catalog "$sets" "$work/catalog"
output_bytes=$(same_records "$work/catalog" "$sets")

declare -A wall cpu memory
for ((round = 1; round <= rounds; round++)); do
  read -r w c < <(floor "$work/catalog.tle" "$output_bytes")
  wall[floor]+="$w "
  cpu[floor]+="$c "
  for format in "${formats[@]}"; do
    read -r w c m < <(run "$work/catalog.$format")
    wall[$format]+="$w "
    cpu[$format]+="$c "
    memory[$format,$sets]+="$m "
  done
done

declare -A figure
echo
echo "1. time without a terminal: $sets sets, output $output_bytes bytes, medians of $rounds rounds"
floor_ns=$(printf '%s\n' ${wall[floor]} | median)
floor_cpu=$(printf '%s\n' ${cpu[floor]} | median)
tle_ns=$(printf '%s\n' ${wall[tle]} | median)
awk -v ns="$floor_ns" -v c="$floor_cpu" 'BEGIN {
  printf "  %-5s %9.1f ms  CPU %7.1f ms  (read the input, write the output in 64 KiB blocks, one process)\n", "floor", ns / 1e6, c / 1e6 }'
for format in "${formats[@]}"; do
  ns=$(printf '%s\n' ${wall[$format]} | median)
  c=$(printf '%s\n' ${cpu[$format]} | median)
  bytes=$(stat -c %s "$work/catalog.$format")
  if [ "$format" = tle ]; then
    figure[floor_wall]=$(awk -v a="$ns" -v b="$floor_ns" 'BEGIN { printf "%.2f", a / b }')
  else
    figure[$format]=$(awk -v a="$ns" -v b="$tle_ns" 'BEGIN { printf "%.2f", a / b }')
  fi
  awk -v f="$format" -v ns="$ns" -v c="$c" -v tle="$tle_ns" -v floor="$floor_ns" -v bytes="$bytes" -v sets="$sets" 'BEGIN {
    printf "  %-5s %9.1f ms  CPU %7.1f ms  %11d bytes  %9.0f sets/s  ", f, ns / 1e6, c / 1e6, bytes, sets / (ns / 1e9)
    if (f == "tle") printf "%5.2f x the floor\n", ns / floor; else printf "%5.2f x two-line\n", ns / tle }'
done
echo "  wall times of each round (ms):"
for name in floor "${formats[@]}"; do
  printf '    %-5s' "$name"
  printf ' %s' ${wall[$name]} | awk '{ for (i = 1; i <= NF; i++) printf " %7.1f", $i / 1e6; print "" }'
done
echo "  CPU (user + system) of each round (ms; the spread of the threaded runs):"
for name in "${formats[@]}"; do
  printf '    %-5s' "$name"
  printf ' %s' ${cpu[$name]} | awk '{ for (i = 1; i <= NF; i++) printf " %7.1f", $i / 1e6; print "" }'
done
rm -f "$work"/catalog.* "$work"/in.*

# The 1M-set files: the CPU rounds (two-line) and the peak memory (every format).
catalog "$big_sets" "$work/big"
big_output_bytes=$(same_records "$work/big" "$big_sets")
for ((round = 1; round <= cpu_rounds; round++)); do
  read -r w c < <(floor "$work/big.tle" "$big_output_bytes")
  wall[big_floor]+="$w "
  cpu[big_floor]+="$c "
  read -r w c m < <(run "$work/big.tle")
  wall[big_tle]+="$w "
  cpu[big_tle]+="$c "
  memory[tle,$big_sets]+="$m "
done
for format in "${formats[@]:1}"; do
  read -r w c m < <(run "$work/big.$format")
  memory[$format,$big_sets]+="$m "
done
rm -f "$work"/big.* "$work"/in.*

echo
echo "2. CPU (user + system) without a terminal: $big_sets sets, output $big_output_bytes bytes, medians of $cpu_rounds rounds"
big_floor_cpu=$(printf '%s\n' ${cpu[big_floor]} | median)
big_tle_cpu=$(printf '%s\n' ${cpu[big_tle]} | median)
figure[floor_cpu]=$(awk -v a="$big_tle_cpu" -v b="$big_floor_cpu" 'BEGIN { printf "%.1f", a / b }')
for name in floor tle; do
  awk -v f="$name" -v w="$(printf '%s\n' ${wall[big_$name]} | median)" -v c="$(printf '%s\n' ${cpu[big_$name]} | median)" \
    -v each="$(printf ' %s' ${cpu[big_$name]})" 'BEGIN {
    n = split(each, a, " "); s = ""; for (i = 1; i <= n; i++) s = s sprintf(" %.1f", a[i] / 1e6)
    printf "  %-5s wall %8.1f ms  CPU %8.1f ms  (rounds:%s)\n", f, w / 1e6, c / 1e6, s }'
done
echo "  two-line CPU / floor CPU = ${figure[floor_cpu]}"

catalog 20000 "$work/small"
for format in "${formats[@]}"; do
  read -r w c m < <(run "$work/small.$format")
  memory[$format,20000]+="$m "
done
rm -f "$work"/small.* "$work"/in.*

echo
echo "3. peak memory without a terminal (maximum resident set, KiB; the largest of the runs at that size)"
printf '  %8s' sets; printf ' %8s' "${formats[@]}"; echo
peak_big=0
for n in 20000 "$sets" "$big_sets"; do
  printf '  %8d' "$n"
  for format in "${formats[@]}"; do
    kb=$(printf '%s\n' ${memory[$format,$n]} | largest)
    printf ' %8d' "$kb"
    if [ "$n" -eq "$big_sets" ] && [ "$kb" -gt "$peak_big" ]; then peak_big=$kb; fi
  done
  echo
done
low_big=$(for format in "${formats[@]}"; do printf '%s\n' ${memory[$format,$big_sets]} | largest; done | sort -n | head -n 1)
figure[memory]=$(awk -v lo="$low_big" -v hi="$peak_big" 'BEGIN { printf "%.1f-%.1f", lo / 1024, hi / 1024 }')

echo
echo "4. instructions per set, two-line file (callgrind, every thread)"
declare -A instructions
for n in 2000 20000; do
  python3 "$here/repeat_sets.py" "$n" "$work/in.tle" "$source_catalog"
  rm -f "$work/AMSAT.ITK"
  (cd "$work" && "${pin[@]}" valgrind --tool=callgrind --separate-threads=no --callgrind-out-file="$work/callgrind.$n" \
    "$program" in.tle </dev/null >/dev/null 2>"$work/callgrind.$n.log")
  instructions[$n]=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.$n")
done
figure[instructions]=$(awk -v a="${instructions[2000]}" -v b="${instructions[20000]}" 'BEGIN { printf "%.0f", (b - a) / 18000 }')
echo "  2k sets: ${instructions[2000]}, 20k sets: ${instructions[20000]} instructions; marginal ${figure[instructions]} per set"

echo
echo "5. against the goals"
verdict() {  # verdict LABEL VALUE GOAL-TEXT LIMIT: met when VALUE <= LIMIT
  awk -v label="$1" -v value="$2" -v goal="$3" -v limit="$4" 'BEGIN {
    printf "  %-52s %12s   goal %-14s %s\n", label, value, goal, (value + 0 <= limit + 0 ? "met" : "not met") }'
}
verdict "two-line wall / big-block floor" "${figure[floor_wall]}" "<= 2.5" 2.5
verdict "two-line CPU / the floor's CPU, at $big_sets sets" "${figure[floor_cpu]}" "<= 6" 6
verdict "instructions per set, two-line (2k -> 20k sets)" "${figure[instructions]}" "<= 4,500" 4500
verdict "CSV / two-line (wall)" "${figure[csv]}" "<= 1.2" 1.2
verdict "KVN / two-line" "${figure[kvn]}" "<= 1.2" 1.2
verdict "JSON / two-line" "${figure[json]}" "<= 1.3" 1.3
verdict "XML / two-line" "${figure[xml]}" "<= 3 (or why)" 3
awk -v label="peak memory, any format, $big_sets sets (MiB)" -v value="${figure[memory]}" -v hi="$peak_big" 'BEGIN {
  printf "  %-52s %12s   goal %-14s %s\n", label, value, "<= 16 MiB", (hi <= 16 * 1024 ? "met" : "not met") }'
