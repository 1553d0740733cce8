#!/usr/bin/env bash
# Compares what the Windows build's expat and simdjson were built with against
# Debian's Linux libraries: tests/windows/library_features.cc is built here
# against libexpat1 and libsimdjson, and its output set beside that of the
# same program built for Windows by scripts/windows-deps.sh, run under wine.
#
# When the Windows expat is the Debian revision of the installed libexpat1,
# the two lists must be the same, line for line. When EXPAT_REVISION chose
# another revision, a feature that only one side has is allowed only where
# the other revision's source does not know that feature at all; every
# feature both know must agree, value and all.
#
# Usage: scripts/check-library-features.sh
#        scripts/check-library-features.sh --compare LINUX_LIST WINDOWS_LIST
#            WINDOWS_XMLPARSE_C LINUX_REVISION WINDOWS_REVISION
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Whether the expat source (its lib/xmlparse.c) declares a feature's name.
declares() { grep -qF "XML_L(\"$2\")" "$1"; }

compare() {  # compare LINUX WINDOWS XMLPARSE_C LINUX_REV WINDOWS_REV
  local linux=$1 windows=$2 source=$3 linux_rev=$4 windows_rev=$5 faults=0 line name
  if [ "$linux_rev" = "$windows_rev" ]; then
    if ! diff -u --label "Linux (expat $linux_rev)" --label "Windows (expat $windows_rev)" "$linux" "$windows"; then
      echo "library features: the Windows libraries differ from the Linux ones" >&2
      return 1
    fi
    echo "library features: Windows and Linux agree (expat $linux_rev, $(grep -c '^expat feature' "$linux") features)"
    return 0
  fi
  # Lines other than expat's features must agree whatever the revision.
  if ! diff -u --label Linux --label Windows <(grep -v '^expat feature' "$linux") <(grep -v '^expat feature' "$windows"); then
    echo "library features: the Windows libraries differ from the Linux ones" >&2
    return 1
  fi
  while read -r line; do
    name=$(cut -d' ' -f3 <<<"$line")
    if grep -qxF "$line" "$windows"; then continue; fi
    if grep -q "^expat feature $name " "$windows"; then
      echo "library features: $name differs: Linux has '$line', Windows '$(grep "^expat feature $name " "$windows")'" >&2
      faults=$((faults + 1))
    elif declares "$source" "$name"; then
      echo "library features: the Windows expat $windows_rev lacks $name, which its source has and the Linux expat $linux_rev has on" >&2
      faults=$((faults + 1))
    else
      echo "library features: $name is not in expat $windows_rev's source; not compared"
    fi
  done < <(grep '^expat feature' "$linux")
  while read -r line; do
    name=$(cut -d' ' -f3 <<<"$line")
    grep -q "^expat feature $name " "$linux" && continue
    echo "library features: the Windows expat $windows_rev has $name, which the Linux expat $linux_rev lacks" >&2
    faults=$((faults + 1))
  done < <(grep '^expat feature' "$windows")
  [ "$faults" -eq 0 ] || return 1
  echo "library features: Windows (expat $windows_rev) and Linux (expat $linux_rev) agree on every feature both revisions know"
}

if [ "${1:-}" = --compare ]; then
  shift
  compare "$@"
  exit
fi

prefix=$root/build/windows-deps/prefix
work=$root/build/library-features
[ -f "$prefix/stamp" ] || { echo "library features: no Windows libraries; run make windows first" >&2; exit 1; }
mkdir -p "$work"
g++ -std=c++20 -O1 "$root/tests/windows/library_features.cc" -o "$work/library_features" -lsimdjson -lexpat
"$work/library_features" >"$work/linux.txt"
"$root/scripts/wine-prefix.sh" "$root/build/windows/wine-prefix"
WINEPREFIX=$root/build/windows/wine-prefix WINEDEBUG=-all wine "$prefix/library_features.exe" | tr -d '\r' >"$work/windows.txt"
windows_rev=$(cat "$prefix/expat-revision")
linux_rev=$(dpkg-query -W -f '${Version}' libexpat1)
simdjson_rev=$(cat "$prefix/simdjson-revision")
[ "$simdjson_rev" = "$(dpkg-query -W -f '${Version}' libsimdjson-dev)" ] ||
  echo "library features: the Windows simdjson is $simdjson_rev, the Linux one $(dpkg-query -W -f '${Version}' libsimdjson-dev)"
# Upstream's git layout keeps the library in expat/.
source=$root/build/windows-deps/src/expat-$windows_rev/lib/xmlparse.c
[ -f "$source" ] || source=$root/build/windows-deps/src/expat-$windows_rev/expat/lib/xmlparse.c
compare "$work/linux.txt" "$work/windows.txt" "$source" "$linux_rev" "$windows_rev"
