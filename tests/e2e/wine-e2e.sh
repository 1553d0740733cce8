#!/usr/bin/env bash
# tleconv.exe under wine against the Linux build, run for run: each run
# must leave the same AMSAT.ITK, byte for byte, print the same plain output
# and end with the same exit status. The runs: the bundled sample in every
# format, generated catalogs of 20,000 and 200,000 sets, a missing file, an
# unknown option, a read-only AMSAT.ITK (as an unprivileged user, in a wine
# prefix of its own), a name with é and ü, a path of over 260 characters and
# two files on the command line; AMSAT.ITK or the element file held by
# another program, and AMSAT.ITK held by another tleconv. Standard error is
# checked against the Windows system's own texts. Then the dialogue in tmux,
# against the Linux build's, cell for cell (wine_dialogue.py).
#
# Usage: tests/e2e/wine-e2e.sh WINDOWS-PROGRAM LINUX-PROGRAM
# The wine prefix is build/windows/wine-prefix, made once (scripts/wine-prefix.sh);
# tleconv.exe is make windows's.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ ! -f "$1" ]; then
  echo "wine-e2e: no $1 (make windows builds it)" >&2
  exit 1
fi
exe=$(realpath "$1")
linux=$(realpath "$2")
"$root/scripts/wine-prefix.sh" "$root/build/windows/wine-prefix"
export WINEPREFIX=$root/build/windows/wine-prefix WINEDEBUG=-all LANG=C.UTF-8
work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-wine-XXXXXX")
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
failures=0

# The Windows system's own texts for its failure codes (FormatMessageW), as
# wine gives them in the fixed locale of these runs.
reason_text() {
  case $1 in
    2) echo "File not found." ;;
    5) echo "Access denied." ;;
    32) echo "Sharing violation." ;;
  esac
}

# Runs both programs in fresh folders holding the given files, with the
# arguments, and compares what they leave.
#   compare NAME STDIN FILES -- ARGUMENTS...
# A file "NAME=SOURCE" is copied from SOURCE under NAME; ARGUMENTS may name
# @DIR@, the run's folder.
compare() {
  local name=$1 input=$2
  shift 2
  local files=()
  while [ "$1" != -- ]; do
    files+=("$1")
    shift
  done
  shift
  local side status
  for side in linux windows; do
    local dir=$work/$name/$side
    mkdir -p "$dir"
    local file
    for file in "${files[@]}"; do
      mkdir -p "$dir/$(dirname "${file%%=*}")"
      cp "${file#*=}" "$dir/${file%%=*}"
    done
    local arguments=()
    local argument
    for argument in "$@"; do arguments+=("${argument//@DIR@/$dir}"); done
    status=0
    if [ "$side" = linux ]; then
      (cd "$dir" && printf '%b' "$input" | "$linux" "${arguments[@]}" >"$work/$name/$side.out" 2>"$work/$name/$side.err") ||
        status=$?
    else
      (cd "$dir" && printf '%b' "$input" | wine "$exe" "${arguments[@]}" >"$work/$name/$side.out" 2>"$work/$name/$side.err") ||
        status=$?
    fi
    echo "$status" >"$work/$name/$side.status"
  done
  local fault=""
  cmp -s "$work/$name/linux.status" "$work/$name/windows.status" ||
    fault="exit status $(cat "$work/$name/windows.status"), Linux $(cat "$work/$name/linux.status")"
  cmp -s "$work/$name/linux.out" "$work/$name/windows.out" || fault="$fault; the plain output differs"
  if [ -f "$work/$name/linux/AMSAT.ITK" ] || [ -f "$work/$name/windows/AMSAT.ITK" ]; then
    cmp -s "$work/$name/linux/AMSAT.ITK" "$work/$name/windows/AMSAT.ITK" 2>/dev/null || fault="$fault; AMSAT.ITK differs"
  fi
  if [ -n "$fault" ]; then
    echo "FAIL wine: $name: ${fault#; }" >&2
    diff "$work/$name/linux.out" "$work/$name/windows.out" | head -n 20 >&2 || true
    failures=$((failures + 1))
  else
    echo "same under wine: $name (exit status $(cat "$work/$name/linux.status"))"
  fi
}

for sample in "$root"/examples/*; do
  base=$(basename "$sample")
  compare "sample-${base//./-}" "" "$base=$sample" -- "$base"
done

python3 "$root/tests/support/make_catalog.py" 20000 "$work/catalog-20000.tle" >/dev/null
python3 "$root/tests/support/make_catalog.py" 200000 "$work/catalog-200000.tle" >/dev/null
compare catalog-20000 "" "catalog.tle=$work/catalog-20000.tle" -- catalog.tle
compare catalog-200000 "" "catalog.tle=$work/catalog-200000.tle" -- catalog.tle

# What a run compared above wrote on standard error under wine, against the
# line expected: the Windows system's own text for the failure, in UTF-8
# since standard error is a file here.
#   expect_reasons NAME TEXT
expect_reasons() {
  local expected
  expected=$(printf '%b' "$2")
  if [ "$(cat "$work/$1/windows.err")" != "$expected" ]; then
    echo "FAIL wine: $1: standard error \"$(cat "$work/$1/windows.err")\", expected \"$expected\"" >&2
    failures=$((failures + 1))
  else
    echo "as expected under wine: $1's reasons"
  fi
}

sample=$root/examples/amateur-sample.tle
compare missing-file "" -- missing.tle
expect_reasons missing-file "tleconv: missing.tle: $(reason_text 2)"
compare unknown-option "" -- -x
compare accented-name "" "éléments-ü.tle=$sample" -- "éléments-ü.tle"
compare two-files "" "a.tle=$sample" "B.TLE=$root/examples/amateur-sample-alpha5.tle" -- a.tle b.tle
compare prompted-two-files "a.tle\no\nmissing.tle\no\nb.tle\nn\n" "a.tle=$sample" "b.tle=$sample" --
long=$(printf 'long-folder-name-%02d/' $(seq 1 14))
compare long-path "" "$long/sample.tle=$sample" -- "@DIR@/${long}sample.tle"

# Another program holding a file: a tracker that lets no one else open
# AMSAT.ITK or the element file, or another tleconv that holds AMSAT.ITK.
# The screen is that of a run whose file cannot be opened at all (the Linux
# build's, with a folder in its place), standard error says why, and the
# file held is left as it was.
#   held_run NAME MODE FILE EXPECTED-REASON LINUX-FOLDER-NAME
held_run() {
  local name=$1 mode=$2 held=$3 reason=$4 blocked=$5
  local dir=$work/$name
  mkdir -p "$dir/windows" "$dir/linux"
  cp "$sample" "$dir/windows/sample.tle"
  cp "$sample" "$dir/linux/sample.tle"
  printf 'OLD\r\n' >"$dir/windows/AMSAT.ITK"
  rm -f "$dir/linux/$blocked"
  mkdir "$dir/linux/$blocked"
  local before
  before=$(od -c "$dir/windows/$held")
  mkfifo "$dir/holder.in"
  (cd "$dir/windows" && wine "$work/file_holder.exe" "$mode" "$held" <"$dir/holder.in" >"$dir/holder.out") &
  local holder=$!
  exec 7>"$dir/holder.in"
  local waited=0
  # Its standard output is a file: "held" ends with CR LF.
  while [ "$(tr -d '\r' <"$dir/holder.out" 2>/dev/null)" != held ] && [ "$waited" -lt 600 ]; do
    sleep 0.05
    waited=$((waited + 1))
  done
  local status_windows=0 status_linux=0
  (cd "$dir/windows" && wine "$exe" sample.tle >"$dir/windows.out" 2>"$dir/windows.err") || status_windows=$?
  exec 7>&-
  wait "$holder" || true
  (cd "$dir/linux" && "$linux" sample.tle >"$dir/linux.out" 2>/dev/null) || status_linux=$?
  local fault=""
  [ "$(tr -d '\r' <"$dir/holder.out")" = held ] || fault="the holder never held $held"
  [ "$status_windows" = 1 ] && [ "$status_linux" = 1 ] ||
    fault="$fault; exit status $status_windows, Linux $status_linux"
  cmp -s "$dir/linux.out" "$dir/windows.out" || fault="$fault; the plain output differs"
  [ "$(cat "$dir/windows.err")" = "$reason" ] || fault="$fault; standard error \"$(cat "$dir/windows.err")\""
  [ "$(od -c "$dir/windows/$held")" = "$before" ] || fault="$fault; $held changed"
  if [ -n "$fault" ]; then
    echo "FAIL wine: $name: ${fault#; }" >&2
    diff "$dir/linux.out" "$dir/windows.out" | head -n 20 >&2 || true
    failures=$((failures + 1))
  else
    echo "as expected under wine: $name"
  fi
}
x86_64-w64-mingw32-gcc-posix -municode -O2 -o "$work/file_holder.exe" "$root/tests/windows/file_holder.c"
held_run tracker-holds-amsat-itk share AMSAT.ITK "tleconv: AMSAT.ITK: $(reason_text 32)" AMSAT.ITK
held_run tleconv-holds-amsat-itk lock AMSAT.ITK "tleconv: AMSAT.ITK: another tleconv is writing this file" AMSAT.ITK
held_run tracker-holds-the-element-file share sample.tle "tleconv: sample.tle: $(reason_text 32)" sample.tle

# A read-only AMSAT.ITK: as root, wine writes to it anyway, so this run is
# an unprivileged user's, with a wine prefix of its own.
if [ "$(id -u)" -eq 0 ]; then
  readonly_dir=$work/read-only
  mkdir -p "$readonly_dir/linux" "$readonly_dir/windows" "$readonly_dir/home"
  for side in linux windows; do
    cp "$sample" "$readonly_dir/$side/sample.tle"
    printf 'OLD\r\n' >"$readonly_dir/$side/AMSAT.ITK"
    chmod 444 "$readonly_dir/$side/AMSAT.ITK"
  done
  # The clone may lie in a folder that user cannot enter (/root, a mktemp -d
  # folder): the programs and the prefix script are copied where it can.
  mkdir -p "$readonly_dir/bin"
  cp "$linux" "$readonly_dir/bin/tleconv"
  cp "$exe" "$readonly_dir/bin/tleconv.exe"
  cp "$root/scripts/wine-prefix.sh" "$readonly_dir/bin/wine-prefix.sh"
  chown -R 65534:65534 "$readonly_dir"
  as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$readonly_dir/home" "$@"; }
  if ! as_nobody test -x "$readonly_dir/bin/tleconv"; then
    echo "FAIL wine: read-only AMSAT.ITK: uid 65534 cannot reach $readonly_dir (TMPDIR closed to that user?)" >&2
    failures=$((failures + 1))
  fi
  as_nobody "$readonly_dir/bin/wine-prefix.sh" "$readonly_dir/home/prefix" >/dev/null
  status_linux=0
  status_windows=0
  (cd "$readonly_dir/linux" && as_nobody "$readonly_dir/bin/tleconv" sample.tle >../linux.out 2>../linux.err) ||
    status_linux=$?
  (cd "$readonly_dir/windows" &&
    as_nobody env WINEPREFIX="$readonly_dir/home/prefix" wine "$readonly_dir/bin/tleconv.exe" sample.tle \
      >../windows.out 2>../windows.err) || status_windows=$?
  # Standard error says why, each system in its own words.
  if [ "$status_linux" != "$status_windows" ] || ! cmp -s "$readonly_dir/linux.out" "$readonly_dir/windows.out" ||
    ! cmp -s "$readonly_dir/linux/AMSAT.ITK" "$readonly_dir/windows/AMSAT.ITK" ||
    [ "$(cat "$readonly_dir/linux.err")" != "tleconv: AMSAT.ITK: Permission denied" ] ||
    [ "$(cat "$readonly_dir/windows.err")" != "tleconv: AMSAT.ITK: $(reason_text 5)" ]; then
    cat "$readonly_dir/linux.err" "$readonly_dir/windows.err" >&2
    echo "FAIL wine: read-only AMSAT.ITK (exit status $status_windows, Linux $status_linux)" >&2
    diff "$readonly_dir/linux.out" "$readonly_dir/windows.out" >&2 || true
    failures=$((failures + 1))
  else
    echo "same under wine: read-only AMSAT.ITK (exit status $status_linux)"
  fi
else
  echo "skipped under wine: read-only AMSAT.ITK (needs root to run it as another user)"
fi

# The dialogue in two tmux panes, cell for cell.
python3 "$root/tests/e2e/wine_dialogue.py" "$exe" "$linux" "$sample" "$work/catalog-200000.tle" ||
  failures=$((failures + 1))

if [ "$failures" -ne 0 ]; then
  echo "$failures runs differ under wine" >&2
  exit 1
fi
