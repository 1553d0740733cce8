#!/usr/bin/env bash
# The comparison of the Windows libraries' features with the Linux ones,
# judged on small lists: the same revision must give the same list; another
# revision may lack only what its source does not know.
#
# Usage: check_library_features_test.sh ROOT
set -euo pipefail
root=$(cd "$1" && pwd)
check="$root/scripts/check-library-features.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-features-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

cat >"$work/linux" <<'LIST'
expat expat_2.5.0
expat feature sizeof(XML_Char) 1
expat feature XML_DTD 0
expat feature XML_CONTEXT_BYTES 1024
expat feature XML_NS 0
expat feature XML_GE 0
simdjson 3.0.1
simdjson probe invalid utf-8: The input is not valid UTF-8
LIST
# Sources that know XML_GE, and an older one that does not.
printf '%s\n' '{XML_FEATURE_DTD, XML_L("XML_DTD"), 0},' '{XML_FEATURE_NS, XML_L("XML_NS"), 0},' \
  '{XML_FEATURE_GE, XML_L("XML_GE"), 0},' >"$work/new.c"
printf '%s\n' '{XML_FEATURE_DTD, XML_L("XML_DTD"), 0},' '{XML_FEATURE_NS, XML_L("XML_NS"), 0},' >"$work/old.c"

# expect NAME STATUS SOURCE WINDOWS-REVISION CHANGE: CHANGE (a sed script)
# makes the Windows list from the Linux one; the Linux revision is u6.
expect() {
  local name=$1 expected=$2 source=$3 revision=$4 change=$5 status=0
  sed -e "$change" "$work/linux" >"$work/windows"
  "$check" --compare "$work/linux" "$work/windows" "$work/$source" 2.5.0-1+deb12u6 "$revision" \
    >"$work/out" 2>&1 || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $name (status $status, expected $expected)"
    cat "$work/out"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

expect "the same revision, the same list" 0 new.c 2.5.0-1+deb12u6 ""
expect "the same revision without XML_GE" 1 new.c 2.5.0-1+deb12u6 "/XML_GE/d"
expect "the same revision lacks what the source does not know" 1 old.c 2.5.0-1+deb12u6 "/XML_GE/d"
expect "the same revision without XML_DTD" 1 new.c 2.5.0-1+deb12u6 "/XML_DTD/d"
expect "the same revision, other context bytes" 1 new.c 2.5.0-1+deb12u6 "s/CONTEXT_BYTES 1024/CONTEXT_BYTES 0/"
expect "another simdjson answer" 1 new.c 2.5.0-1+deb12u6 "s/not valid UTF-8/fine/"
expect "an older revision that does not know XML_GE" 0 old.c 2.5.0-1+deb12u2 "/XML_GE/d"
expect "an older revision without XML_NS, which it knows" 1 old.c 2.5.0-1+deb12u2 "/XML_GE/d;/XML_NS/d"
expect "another revision without XML_GE, which it knows" 1 new.c 2.5.0-1+deb12u2 "/XML_GE/d"
expect "another revision, other context bytes" 1 old.c 2.5.0-1+deb12u2 "/XML_GE/d;s/BYTES 1024/BYTES 0/"
expect "another revision with a feature Linux lacks" 1 old.c 2.5.0-1+deb12u2 "/XML_GE/d;\$a expat feature XML_ATTR_INFO 0"
expect "another revision, another simdjson answer" 1 old.c 2.5.0-1+deb12u2 "/XML_GE/d;s/not valid UTF-8/fine/"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
