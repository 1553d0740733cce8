#!/usr/bin/env bash
# What expat itself costs the XML path, in the build we ship and without its
# amplification accounting, measured on the same varied sets as
# bench/run_all.sh (../shared/data/catalog-2000.tle written as XML by
# bench/make_omm_catalogs.py). No library is changed: the program is the one
# given, run against three builds of libexpat in turn through
# LD_LIBRARY_PATH.
#
#   shipped  Debian's libexpat1, the one the program links and the package
#            depends on;
#   ge1      Debian's expat source at the installed revision, built here for
#            Linux with Debian's compiler flags (dpkg-buildflags) and the
#            features of Debian's own build (XML_GE=1, XML_DTD, XML_NS,
#            XML_CONTEXT_BYTES=1024): the control, which shows what this
#            build differs from the shipped one by;
#   ge0      the same with XML_GE=0, which leaves out the accounting that
#            guards against amplification (billion laughs) and the general
#            entities; for measuring only, never for shipping.
#
# For each: the instructions in libexpat and in all (callgrind, every
# thread) on 2,000 and 20,000 sets, expat's share and its instructions per
# input byte (the marginal, 2k to 20k sets), then the wall time of the whole
# run on 107 copies (214,000 sets), rounds alternating the builds, pinned to
# four processors, with the two-line file's time in the same rounds for the
# XML ÷ two-line ratio. Every build must give the records of the two-line
# file (on the timed catalog, outside valgrind).
#
# The source comes from `apt-get source` with the apt state that
# scripts/windows-deps.sh keeps (build/windows-deps/apt, through
# scripts/debian-source.sh: the machine's own apt sources as deb-src, its
# apt configuration untouched); the builds are in build/xml-cost.
#
# Usage: bench/xml_cost.sh [PROGRAM]
#   PROGRAM defaults to build/run/src/tleconv (make run).
#   CATALOG=FILE, COPIES=107, ROUNDS=5, CPUS=0-3 as for bench/run_all.sh.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
program=$(realpath "${1:-$root/build/run/src/tleconv}")
source_catalog=$(realpath "${CATALOG:-$root/../shared/data/catalog-2000.tle}")
copies=${COPIES:-107}
rounds=${ROUNDS:-5}
cpus=${CPUS:-0-3}
pin=(taskset -c "$cpus")
scratch=$root/build/xml-cost
work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-xml-cost-XXXXXX")
trap 'rm -rf "$work"' EXIT

[ -x "$program" ] || { echo "no program at $program (make run)" >&2; exit 2; }
[ -f "$source_catalog" ] || { echo "no catalog at $source_catalog (CATALOG=FILE)" >&2; exit 2; }
for tool in valgrind taskset cmake dpkg-source dpkg-buildflags; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 2; }
done

# --- The source ---------------------------------------------------------------
revision=$(dpkg-query -W -f '${Version}' libexpat1)
# shellcheck source=scripts/debian-source.sh
. "$root/scripts/debian-source.sh"
debian_source_init "$root/build/windows-deps/apt"
source_dir=$scratch/src/expat-$revision
mkdir -p "$scratch/logs"
debian_source_fetch expat "$revision" "$source_dir" "$scratch/logs/fetch.log" ||
  { echo "expat $revision cannot be fetched: $(tail -n 1 "$scratch/logs/fetch.log")" >&2; exit 1; }
cmake_dir=$source_dir
[ -f "$cmake_dir/CMakeLists.txt" ] || cmake_dir=$source_dir/expat

# --- The builds ---------------------------------------------------------------
# Debian's flags (the hardening among them, as in the shipped library) and
# the features as Debian's build passes them: C defines, with the CMake
# options that would write them off.
debian_cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
debian_ldflags=$(dpkg-buildflags --get LDFLAGS)
declare -A library
build() {  # build NAME DEFINES...
  local name=$1 dir=$scratch/build-$1 prefix=$scratch/$1
  shift
  local defines="$*"
  if [ ! -f "$prefix/stamp" ] || [ "$(cat "$prefix/stamp")" != "$revision $defines" ]; then
    rm -rf "$dir" "$prefix"
    cmake -S "$cmake_dir" -B "$dir" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DCMAKE_C_FLAGS="$debian_cflags $defines" -DCMAKE_SHARED_LINKER_FLAGS="$debian_ldflags" \
      -DEXPAT_DTD=OFF -DEXPAT_NS=OFF -DEXPAT_CONTEXT_BYTES=0 -DEXPAT_SHARED_LIBS=ON \
      -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
      >"$scratch/logs/configure-$name.log" 2>&1 &&
      cmake --build "$dir" -j "${JOBS:-6}" >"$scratch/logs/build-$name.log" 2>&1 &&
      cmake --install "$dir" >"$scratch/logs/install-$name.log" 2>&1 ||
      return 1
    echo "$revision $defines" >"$prefix/stamp"
  fi
  library[$name]=$(dirname "$(find "$prefix" -name 'libexpat.so.1' | head -n 1)")
  [ -n "${library[$name]}" ] && [ "${library[$name]}" != . ]
}
# ge1: Debian's features; ge0: without the general entities and the
# allocation tracker; ge0-dtd0: also without XML_DTD, which in this source
# is what keeps the per-token amplification accounting (billion laughs)
# and the parameter entities. The last two are for measuring only.
declare -A variants=(
  [ge1]="-DXML_GE=1 -DXML_DTD=1 -DXML_NS=1 -DXML_CONTEXT_BYTES=1024"
  [ge0]="-DXML_GE=0 -DXML_DTD=1 -DXML_NS=1 -DXML_CONTEXT_BYTES=1024"
  [ge0-dtd0]="-DXML_GE=0 -DXML_NS=1 -DXML_CONTEXT_BYTES=1024"
)
names=(shipped)
for name in ge1 ge0 ge0-dtd0; do
  # shellcheck disable=SC2086
  if build "$name" ${variants[$name]}; then
    names+=("$name")
  else
    log=$scratch/logs/build-$name.log
    [ -s "$log" ] || log=$scratch/logs/configure-$name.log
    echo "expat $revision does not build as $name (${variants[$name]}): $(grep -m 1 -E 'error' "$log" || tail -n 1 "$log")" >&2
    echo "  (the whole output: $log)" >&2
  fi
done

# Runs the program on a fresh copy with the chosen libexpat, pinned.
with_library() {  # with_library NAME COMMAND...
  local name=$1
  shift
  if [ "$name" = shipped ]; then "$@"; else LD_LIBRARY_PATH=${library[$name]} "$@"; fi
}
g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror "$here/measure_run.cc" -o "$work/measure_run"
run() {  # run NAME FILE: prints "wall_ns cpu_ns maxrss_kib"
  local input="in.${2##*.}"
  cp "$2" "$work/$input"
  rm -f "$work/AMSAT.ITK"
  with_library "$1" "${pin[@]}" "$work/measure_run" "$work" "$work/stderr.txt" "$program" "$input" ||
    { echo "the program failed with the $1 libexpat on $2: $(tail -n 1 "$work/stderr.txt")" >&2; exit 1; }
}

echo "program: $program (commit $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown))"
echo "libexpat: Debian $revision (upstream $(debian_upstream_of "$revision")); built here: ${names[*]:1}"
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d ' ' -f 1-3 /proc/loadavg), processors $cpus"

# Each build must be the one the program loads, with the features it is said to have.
for name in "${names[@]}"; do
  loaded=$(with_library "$name" ldd "$program" | awk '/libexpat/ { print $3 }')
  echo "  $name: $loaded"
done

# --- Instructions ---------------------------------------------------------------
for n in 2000 20000; do
  python3 "$here/make_omm_catalogs.py" "$source_catalog" "$work/c$n" "$n"
  rm -f "$work/c$n.csv" "$work/c$n.json" "$work/c$n.kvn"
done
declare -A expat_ir total_ir
for name in "${names[@]}"; do
  for n in 2000 20000; do
    cp "$work/c$n.xml" "$work/in.xml"
    rm -f "$work/AMSAT.ITK"
    (cd "$work" && with_library "$name" "${pin[@]}" valgrind --tool=callgrind --separate-threads=no \
      --callgrind-out-file="$work/cg.$name.$n" "$program" in.xml </dev/null >/dev/null 2>"$work/cg.$name.$n.log")
    python3 "$here/callgrind_objects.py" "$work/cg.$name.$n" >"$work/objects.$name.$n"
    expat_ir[$name,$n]=$(awk '$2 ~ /libexpat/ { s += $1 } END { print s + 0 }' "$work/objects.$name.$n")
    total_ir[$name,$n]=$(awk '$2 == "total" { print $1 }' "$work/objects.$name.$n")
  done
done
bytes2k=$(stat -c %s "$work/c2000.xml")
bytes20k=$(stat -c %s "$work/c20000.xml")

echo
echo "1. instructions (callgrind, every thread), XML of 2,000 and 20,000 sets ($bytes2k and $bytes20k bytes)"
printf "  %-9s %14s %14s %12s %12s %8s %12s\n" libexpat "expat 20k" "all 20k" "expat/set" "all/set" share "expat/byte"
for name in "${names[@]}"; do
  awk -v name="$name" -v e2="${expat_ir[$name,2000]}" -v e20="${expat_ir[$name,20000]}" \
    -v t2="${total_ir[$name,2000]}" -v t20="${total_ir[$name,20000]}" -v b2="$bytes2k" -v b20="$bytes20k" 'BEGIN {
    es = (e20 - e2) / 18000; ts = (t20 - t2) / 18000
    printf "  %-9s %14d %14d %12.0f %12.0f %7.1f%% %12.2f\n", name, e20, t20, es, ts, 100 * es / ts, (e20 - e2) / (b20 - b2) }'
done
echo "  (per set and per byte: the marginal from 2k to 20k sets; share: expat's of all, marginal)"
# By kind of work, from the functions' own costs in the control build (the
# shipped library has no symbols; the ge1 build has the same instructions
# within a few per set).
profiled=ge1
[ -n "${library[ge1]:-}" ] || profiled=shipped
echo "  where expat's instructions go, $profiled, per set (the marginal, own cost of its functions):"
for n in 2000 20000; do
  callgrind_annotate --inclusive=no --threshold=100 "$work/cg.$profiled.$n" 2>/dev/null >"$work/annotate.$n" || true
done
awk -v sets=18000 '
  function kind(f) {
    if (f ~ /accounting|entityTracking|expat_heap|expat_malloc|expat_realloc|expat_free|getRootParserOf/) return "amplification accounting"
    if (f ~ /sip24|siphash|:hash$|:lookup$|copy_salt|get_hash_secret/) return "hash table of names (SipHash)"
    if (f ~ /updatePosition/) return "line and column positions"
    if (f ~ /xmltok/) return "tokenizing"
    if (f ~ /doContent|storeAtts|contentProcessor|XML_Parse/) return "content and attributes"
    return "the rest"
  }
  $0 ~ /libexpat/ {
    cost = $1; gsub(",", "", cost)
    name = ""; for (i = 2; i <= NF; i++) if ($i ~ /:/ && $i !~ /^\(/) { name = $i; break }
    k = kind(name)
    if (FILENAME ~ /annotate.2000$/) cost = -cost
    by[k] += cost; total += cost
  }
  END {
    for (k in by) printf "    %-32s %8.0f  %5.1f %%\n", k, by[k] / sets, 100 * by[k] / total
  }' "$work/annotate.2000" "$work/annotate.20000" | sort
rm -f "$work"/c2000.* "$work"/cg.*

# --- Time -------------------------------------------------------------------------
per_copy=$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import repeat_sets; print(len(repeat_sets.three_line_sets(sys.argv[2])))' \
  "$here" "$source_catalog")
sets=$(( copies * per_copy ))
python3 "$here/repeat_sets.py" "$sets" "$work/t.tle" "$source_catalog"
python3 "$here/make_omm_catalogs.py" "$source_catalog" "$work/t" "$sets"
rm -f "$work/t.csv" "$work/t.json" "$work/t.kvn"
declare -A wall cpu
# Every build must give the records of the two-line file (checked here, on
# the program's own runs: under valgrind, whose x87 arithmetic has a 64-bit
# significand, some record checksums differ).
run shipped "$work/t.tle" >/dev/null
mv "$work/AMSAT.ITK" "$work/tle.itk"
for name in "${names[@]}"; do
  run "$name" "$work/t.xml" >/dev/null
  cmp -s "$work/tle.itk" "$work/AMSAT.ITK" ||
    { echo "with the $name libexpat, XML does not give the records of the two-line file" >&2; exit 1; }
done
rm -f "$work/tle.itk"
for ((round = 1; round <= rounds; round++)); do
  read -r w c _ < <(run shipped "$work/t.tle")
  wall[tle]+="$w "
  for name in "${names[@]}"; do
    read -r w c _ < <(run "$name" "$work/t.xml")
    wall[$name]+="$w "
    cpu[$name]+="$c "
  done
done
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
tle_ns=$(printf '%s\n' ${wall[tle]} | median)
echo
echo "2. time without a terminal: $sets sets ($(stat -c %s "$work/t.xml") bytes of XML), medians of $rounds rounds"
awk -v ns="$tle_ns" 'BEGIN { printf "  %-14s wall %8.1f ms\n", "two-line", ns / 1e6 }'
for name in "${names[@]}"; do
  awk -v name="$name" -v ns="$(printf '%s\n' ${wall[$name]} | median)" -v c="$(printf '%s\n' ${cpu[$name]} | median)" \
    -v tle="$tle_ns" 'BEGIN { printf "  %-14s wall %8.1f ms  CPU %8.1f ms  %5.2f x two-line\n", "xml " name, ns / 1e6, c / 1e6, ns / tle }'
done
