#!/usr/bin/env bash
# Checks what make dist made, without installing anything: the Debian
# package's control fields and files (dpkg-deb -I and -x, the program run
# from the extracted tree, README.md and CHANGELOG.md the sources' own) and
# the Windows zip's four files (README.txt the Windows guide and CHANGELOG.txt
# the changes, each its source with CR LF line ends; tleconv.txt the manual,
# in CR LF).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
version=$(sed -n 's/^project(tleconv VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-dist-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL dist: $*" >&2
  exit 1
}

deb=dist/tleconv_${version}_amd64.deb
[ -f "$deb" ] || fail "no $deb"
info=$(dpkg-deb -I "$deb")
grep -q "^ Package: tleconv$" <<<"$info" || fail "the package is not named tleconv"
grep -q "^ Version: $version$" <<<"$info" || fail "the package's version is not $version"
grep -q "^ Architecture: amd64$" <<<"$info" || fail "the package is not for amd64"
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for library in libc6 libstdc++6 libexpat1 libsimdjson; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
dpkg-deb -x "$deb" "$work/deb"
[ -x "$work/deb/usr/bin/tleconv" ] || fail "no /usr/bin/tleconv in the package"
[ -f "$work/deb/usr/share/man/man1/tleconv.1" ] || fail "no man page in the package"
for page in README.md CHANGELOG.md; do
  cmp -s "$work/deb/usr/share/doc/tleconv/$page" "$page" || fail "the package's /usr/share/doc/tleconv/$page is not $page"
done
"$work/deb/usr/bin/tleconv" --version | grep -q "$version" || fail "the packaged program does not say $version"
extra=$(cd "$work/deb" && find . -type f ! -path ./usr/bin/tleconv ! -path ./usr/share/man/man1/tleconv.1 \
  ! -path ./usr/share/doc/tleconv/README.md ! -path ./usr/share/doc/tleconv/CHANGELOG.md)
[ -z "$extra" ] || fail "the package holds more: $extra"

zip_file=dist/tleconv-$version-windows-x86_64.zip
[ -f "$zip_file" ] || fail "no $zip_file"
mkdir "$work/zip"
(cd "$work/zip" && unzip -q "$root/$zip_file")
[ "$(cd "$work/zip" && LC_ALL=C ls | LC_ALL=C sort | tr '\n' ' ')" = "CHANGELOG.txt README.txt tleconv.exe tleconv.txt " ] ||
  fail "the zip holds: $(cd "$work/zip" && ls | tr '\n' ' ')"
cmp -s "$work/zip/tleconv.exe" build/windows/tleconv.exe || fail "the zip's tleconv.exe is not the build's"
for text in README.txt CHANGELOG.txt tleconv.txt; do
  lines=$(wc -l <"$work/zip/$text")
  crlf=$(grep -c $'\r$' "$work/zip/$text" || true)
  [ "$lines" -gt 10 ] && [ "$lines" = "$crlf" ] || fail "$text: $crlf of $lines lines end in CR LF"
done
# The guide and the changes are their sources, line for line, each line ended
# by CR LF.
sed 's/$/\r/' docs/windows.md | cmp -s - "$work/zip/README.txt" || fail "README.txt is not docs/windows.md with CR LF line ends"
sed 's/$/\r/' CHANGELOG.md | cmp -s - "$work/zip/CHANGELOG.txt" || fail "CHANGELOG.txt is not CHANGELOG.md with CR LF line ends"
grep -q 'AMSAT.ITK' "$work/zip/tleconv.txt" || fail "tleconv.txt is not the manual"
echo "dist checked: $deb, $zip_file"
