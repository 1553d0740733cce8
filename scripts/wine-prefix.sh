#!/usr/bin/env bash
# Makes a wine prefix once (about 9 s and 700 MB), so that the runs under
# wine that start in parallel find it ready. A prefix already made is kept.
#
# Usage: scripts/wine-prefix.sh PREFIX
set -euo pipefail
prefix=$1
if [ -f "$prefix/system.reg" ]; then exit 0; fi
mkdir -p "$prefix"
echo "making the wine prefix $prefix" >&2
WINEPREFIX=$(realpath "$prefix") WINEDEBUG=-all wineboot -i >/dev/null 2>&1
# wineboot returns before the wine server has written the registry.
WINEPREFIX=$(realpath "$prefix") wineserver -w
test -f "$prefix/system.reg"
