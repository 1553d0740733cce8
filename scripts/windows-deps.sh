#!/usr/bin/env bash
# Builds simdjson and expat for Windows (mingw-w64) from Debian's source
# packages, at the upstream versions the Linux build links, and installs them
# under build/windows-deps/prefix. A second run reuses what is built.
#
# The sources come from `apt-get source` with an apt state of its own under
# build/windows-deps/apt: its deb-src entries are the machine's own apt
# sources with the type changed, so no host is written down here and the
# machine's apt configuration is never changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/windows-deps
prefix=$work/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${JOBS:-8}

# The upstream version of an installed package: no epoch, no Debian revision.
upstream() { dpkg-query -W -f '${Version}' "$1" | sed -e 's/^[0-9]*://' -e 's/-[^-]*$//'; }
simdjson_version=$(upstream libsimdjson-dev)
expat_version=$(upstream libexpat1-dev)
stamp=$prefix/.built-simdjson-$simdjson_version-expat-$expat_version
if [ -f "$stamp" ]; then
  cat "$stamp"
  exit 0
fi

apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"
rm -f "$apt_dir/sources.list.d/"*
# The machine's own sources, as deb-src.
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] || continue
  sed -e 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$file" ] || continue
  sed -n -e 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$file" >>"$apt_dir/sources.list"
done
apt_options=(
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::Cache::pkgcache="
  -o "Dir::Cache::srcpkgcache="
  -o "APT::Sandbox::User=root"
)
apt-get "${apt_options[@]}" -qq update

# The Debian revisions of a source package at an upstream version, newest
# first.
revisions() {  # revisions <source package> <upstream version>
  apt-cache "${apt_options[@]}" showsrc "$1" | sed -n 's/^Version: //p' | sort -u |
    while read -r version; do
      [ "$(echo "$version" | sed -e 's/^[0-9]*://' -e 's/-[^-]*$//')" = "$2" ] && echo "$version"
    done | sort -r -V
}

# Unpacks the newest revision that can be fetched (an index may name one the
# archive no longer holds) into build/windows-deps/src; prints
# "<version> <folder>".
fetch_newest() {  # fetch_newest <source package> <upstream version>
  local version folder fetch
  for version in $(revisions "$1" "$2"); do
    folder=$work/src/$1-$version
    if [ -d "$folder" ]; then
      echo "$version $folder"
      return 0
    fi
    fetch=$work/src/fetch-$1
    rm -rf "$fetch"
    mkdir -p "$fetch"
    if (cd "$fetch" && apt-get "${apt_options[@]}" -qq source "$1=$version" >/dev/null 2>&1); then
      mv "$(find "$fetch" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$folder"
      rm -rf "$fetch"
      echo "$version $folder"
      return 0
    fi
    echo "windows-deps: $1 $version cannot be fetched, trying an older revision" >&2
    rm -rf "$fetch"
  done
  echo "windows-deps: no source package $1 at version $2 can be fetched from the machine's apt sources" >&2
  return 1
}

read -r simdjson_source simdjson_dir < <(fetch_newest simdjson "$simdjson_version") || exit 1
read -r expat_source expat_dir < <(fetch_newest expat "$expat_version") || exit 1
[ -n "${simdjson_dir:-}" ] && [ -n "${expat_dir:-}" ] || exit 1
echo "windows-deps: simdjson $simdjson_source, expat $expat_source (Debian source packages)"

common=(
  -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix"
  -DBUILD_SHARED_LIBS=OFF
)
cmake -S "$simdjson_dir" -B "$work/build-simdjson" "${common[@]}" \
  -DSIMDJSON_DEVELOPER_MODE=OFF -DSIMDJSON_ENABLE_THREADS=OFF >/dev/null
cmake --build "$work/build-simdjson" -j "$jobs" >/dev/null
cmake --install "$work/build-simdjson" >/dev/null
# Without the DTD: Debian's patched source does not build with it, and the
# reader refuses a DOCTYPE anyway.
# Upstream's git layout keeps the library in expat/.
[ -f "$expat_dir/CMakeLists.txt" ] || expat_dir=$expat_dir/expat
cmake -S "$expat_dir" -B "$work/build-expat" "${common[@]}" \
  -DEXPAT_DTD=OFF -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF >/dev/null
cmake --build "$work/build-expat" -j "$jobs" >/dev/null
cmake --install "$work/build-expat" >/dev/null

echo "windows-deps: simdjson $simdjson_source, expat $expat_source, built for Windows in $prefix" | tee "$stamp"
