#!/usr/bin/env bash
# Builds simdjson and expat for Windows (mingw-w64) from Debian's source
# packages, at the upstream versions the Linux build links, installs them
# under build/windows-deps/prefix, proves them under wine and writes a stamp.
# A second run with the same revisions and settings reuses what is built;
# anything different rebuilds from scratch.
#
#   EXPAT_REVISION=2.5.0-1+deb12u2     build that Debian revision of expat
#   SIMDJSON_REVISION=3.0.1-1          ... of simdjson
# Without them, the newest revision the archive serves at the installed
# upstream version is built (the archive's security updates move it).
#
# The sources come from `apt-get source` with an apt state of its own under
# build/windows-deps/apt (scripts/debian-source.sh): its deb-src entries are
# the machine's own apt sources with the type changed, so no host is written
# down here and the machine's apt configuration is never changed.
#
# The choices, and why:
# - The features of Debian's own builds. Debian configures expat with
#   XML_DTD, XML_NS and XML_CONTEXT_BYTES=1024, and its debian/rules adds
#   -DXML_GE=1; its security patches test `#if XML_GE == 1` and
#   `#if XML_DTD == 1`. CMake's `#cmakedefine` would write XML_DTD and
#   XML_NS as empty defines, which such a test cannot read, so the four are
#   passed as C defines with the CMake options that would write them off.
#   simdjson: Debian's build sets no define that changes what the library
#   accepts, and neither do we (its defaults, exceptions on).
# - Static libraries: tleconv.exe is one file, with no DLL to ship.
# - The build type Release: optimised, as Debian's builds are, without the
#   debugging information nobody reads on Windows.
# - No hardening flags: on mingw-w64, -fstack-protector-strong and
#   _FORTIFY_SOURCE need libssp (-lssp) at every link.
# - simdjson without threads: tleconv never gives simdjson a thread; the
#   threaded parse_many is not used.
# - -Werror=implicit-function-declaration: a patched source that misses a
#   define (a function left undeclared) stops the library's build here, not
#   the link of tleconv.exe. simdjson is C++, where this is always an error.
# - The proof: before the stamp is written, tests/windows/library_features.cc
#   is linked against the built libraries and run under wine; it prints
#   expat's feature list, which scripts/check-library-features.sh compares
#   with the Linux libraries' in make test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/windows-deps
prefix=$work/prefix
logs=$work/logs
toolchain=$root/cmake/mingw-w64-x86_64.cmake
wine_prefix=$root/build/windows/wine-prefix
jobs=${JOBS:-8}
cc=x86_64-w64-mingw32-gcc-posix
cxx=x86_64-w64-mingw32-g++-posix

fail() {
  echo "windows-deps: $*" >&2
  exit 1
}

# shellcheck source=scripts/debian-source.sh
. "$root/scripts/debian-source.sh"

# The upstream versions the Linux build links.
installed() { dpkg-query -W -f '${Version}' "$1"; }
simdjson_version=$(debian_upstream_of "$(installed libsimdjson-dev)")
expat_version=$(debian_upstream_of "$(installed libexpat1-dev)")

# The settings, in full; their hash goes into the stamp.
common=(
  -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix"
  -DBUILD_SHARED_LIBS=OFF
)
strict_c=-Werror=implicit-function-declaration
simdjson_settings=(
  -DSIMDJSON_DEVELOPER_MODE=OFF -DSIMDJSON_ENABLE_THREADS=OFF
  -DCMAKE_C_FLAGS="$strict_c"
)
expat_defines="-DXML_DTD=1 -DXML_GE=1 -DXML_NS=1 -DXML_CONTEXT_BYTES=1024"
expat_settings=(
  -DEXPAT_DTD=OFF -DEXPAT_NS=OFF -DEXPAT_CONTEXT_BYTES=0
  -DCMAKE_C_FLAGS="$strict_c $expat_defines"
  -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF
  -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF
)
settings_hash=$(
  {
    printf '%s\n' "${common[@]}" -- "${simdjson_settings[@]}" -- "${expat_settings[@]}"
    cat "$toolchain" "$root/tests/windows/library_features.cc"
    "$cc" --version | head -n 1
    "$cxx" --version | head -n 1
  } | sha256sum | cut -c1-16
)

# --- Which revisions -------------------------------------------------------
# Unpacks one revision into build/windows-deps/src; fails when the archive
# cannot give it.
fetch() {  # fetch <source package> <revision>
  debian_source_fetch "$1" "$2" "$work/src/$1-$2" "$logs/fetch-$1.log"
}

# The revision asked for (it must be fetched), or the newest that can be
# fetched (an index may name one the archive no longer holds). Prints it.
choose() {  # choose <source package> <upstream version> <revision asked for>
  local version
  if [ -n "$3" ]; then
    fetch "$1" "$3" || fail "$1 $3 cannot be fetched: $(tail -n 1 "$logs/fetch-$1.log"); the archive has: $(debian_source_revisions "$1" "$2" | tr '\n' ' ')"
    echo "$3"
    return 0
  fi
  for version in $(debian_source_revisions "$1" "$2"); do
    if fetch "$1" "$version"; then
      echo "$version"
      return 0
    fi
    echo "windows-deps: $1 $version cannot be fetched, trying an older revision" >&2
  done
  fail "no source package $1 at version $2 can be fetched from the machine's apt sources"
}

mkdir -p "$logs"
debian_source_init "$work/apt"
simdjson_revision=$(choose simdjson "$simdjson_version" "${SIMDJSON_REVISION:-}")
expat_revision=$(choose expat "$expat_version" "${EXPAT_REVISION:-}")

stamp=$prefix/stamp
wanted="simdjson $simdjson_revision, expat $expat_revision (Debian source packages), settings $settings_hash"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  echo "windows-deps: $wanted, built for Windows in $prefix"
  exit 0
fi

# --- The build -------------------------------------------------------------
echo "windows-deps: building $wanted" >&2
rm -rf "$prefix" "$work/build-simdjson" "$work/build-expat"

# Runs one step with its output in a log; on failure names the library, its
# revision and the first error, and stops.
step() {  # step <library> <revision> <log name> <command...>
  local library=$1 revision=$2 log=$logs/$3.log
  shift 3
  if ! "$@" >"$log" 2>&1; then
    local first
    first=$(grep -m 1 -E 'error|Error|undefined reference' "$log" || tail -n 1 "$log")
    fail "$library $revision failed to build for Windows: $first (the whole output: $log)"
  fi
}

simdjson_dir=$work/src/simdjson-$simdjson_revision
step simdjson "$simdjson_revision" simdjson-configure \
  cmake -S "$simdjson_dir" -B "$work/build-simdjson" "${common[@]}" "${simdjson_settings[@]}"
step simdjson "$simdjson_revision" simdjson-build cmake --build "$work/build-simdjson" -j "$jobs"
step simdjson "$simdjson_revision" simdjson-install cmake --install "$work/build-simdjson"

expat_dir=$work/src/expat-$expat_revision
# Upstream's git layout keeps the library in expat/.
[ -f "$expat_dir/CMakeLists.txt" ] || expat_dir=$expat_dir/expat
step expat "$expat_revision" expat-configure \
  cmake -S "$expat_dir" -B "$work/build-expat" "${common[@]}" "${expat_settings[@]}"
step expat "$expat_revision" expat-build cmake --build "$work/build-expat" -j "$jobs"
step expat "$expat_revision" expat-install cmake --install "$work/build-expat"

# --- The proof -------------------------------------------------------------
features_exe=$prefix/library_features.exe
step "expat $expat_revision and simdjson" "$simdjson_revision" library-features-link \
  "$cxx" -std=c++20 -O1 -DXML_STATIC -I"$prefix/include" \
  "$root/tests/windows/library_features.cc" -o "$features_exe" \
  -L"$prefix/lib" -lsimdjson -lexpat -static
"$root/scripts/wine-prefix.sh" "$wine_prefix"
if ! WINEPREFIX=$wine_prefix WINEDEBUG=-all wine "$features_exe" >"$prefix/library-features.txt" 2>"$logs/library-features-run.log"; then
  fail "the libraries built from expat $expat_revision and simdjson $simdjson_revision do not run under wine: $(head -n 1 "$logs/library-features-run.log")"
fi
tr -d '\r' <"$prefix/library-features.txt" >"$prefix/library-features.txt.lf"
mv "$prefix/library-features.txt.lf" "$prefix/library-features.txt"
grep -q '^expat feature XML_DTD ' "$prefix/library-features.txt" ||
  fail "expat $expat_revision was built without XML_DTD: $(grep XML_DTD "$prefix/library-features.txt" || echo 'no XML_DTD feature')"
echo "$expat_revision" >"$prefix/expat-revision"
echo "$simdjson_revision" >"$prefix/simdjson-revision"

echo "$wanted" >"$stamp"
echo "windows-deps: $wanted, built for Windows in $prefix"
