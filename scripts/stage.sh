#!/usr/bin/env bash
# Times the stages of make test: each prints its name and wall time as it
# ends, and the last call prints every stage's time and the total.
#
# Usage: scripts/stage.sh begin
#        scripts/stage.sh NAME COMMAND...   runs COMMAND as the stage NAME
#        scripts/stage.sh end
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
log=$root/build/test-stages.txt
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

case ${1:-} in
  begin)
    mkdir -p "$root/build"
    now >"$log"
    exit 0
    ;;
  end)
    start=$(head -n 1 "$log")
    echo "== make test: the stages' wall times"
    tail -n +2 "$log" | awk -F'\t' '{ printf "   %8.1f s  %s\n", $2, $1 }'
    echo "== make test: passed in $(seconds "$start" "$(now)") s"
    exit 0
    ;;
esac

name=$1
shift
[ -f "$log" ] || now >"$log"
start=$(now)
"$@"
status=$?
took=$(seconds "$start" "$(now)")
printf '%s\t%s\n' "$name" "$took" >>"$log"
if [ "$status" -ne 0 ]; then
  echo "== stage $name: failed after $took s (status $status)"
  exit "$status"
fi
echo "== stage $name: $took s"
