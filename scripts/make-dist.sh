#!/usr/bin/env bash
# make dist: dist/tleconv-VERSION-windows-x86_64.zip (tleconv.exe; README.txt:
# the Windows guide docs/windows.md; tleconv.txt: the man page as plain text;
# CHANGELOG.txt: CHANGELOG.md; each text with CR LF line ends) and
# dist/tleconv_VERSION_amd64.deb (CPack, from the run build: the program, its
# man page, README.md and CHANGELOG.md). Expects build/windows/tleconv.exe and
# build/run built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
version=$(sed -n 's/^project(tleconv VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
mkdir -p dist
stage=build/dist/windows
rm -rf "$stage"
mkdir -p "$stage"

cp build/windows/tleconv.exe "$stage/tleconv.exe"
# The Windows guide and the changes, in CR LF.
sed 's/$/\r/' docs/windows.md >"$stage/README.txt"
sed 's/$/\r/' CHANGELOG.md >"$stage/CHANGELOG.txt"
# The man page as plain text (no bold or underline), in CR LF.
MANWIDTH=80 MAN_KEEP_FORMATTING= man -l build/run/docs/tleconv.1 2>/dev/null | col -bx | sed 's/$/\r/' >"$stage/tleconv.txt"
test -s "$stage/tleconv.txt"

zip_file=dist/tleconv-$version-windows-x86_64.zip
rm -f "$zip_file"
(cd "$stage" && zip -q -X "$root/$zip_file" tleconv.exe README.txt tleconv.txt CHANGELOG.txt)
echo "made $zip_file"

rm -rf build/dist/deb
cpack --config build/run/CPackConfig.cmake -B build/dist/deb >/dev/null
mv build/dist/deb/tleconv_"$version"_amd64.deb dist/
echo "made dist/tleconv_${version}_amd64.deb"
