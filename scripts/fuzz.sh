#!/usr/bin/env bash
# Runs every libFuzzer target for a while, seeded from fuzz/corpus/<target>/
# (the seeds are copied: the tracked corpus never changes). A crash, a leak,
# a sanitizer report or an input that takes over a second fails the run and
# leaves the input under build/fuzz/findings/<target>/.
#
# Usage: scripts/fuzz.sh SECONDS-PER-TARGET
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
build=build/fuzz
status=0
for target in parse_number number_text console element_file omm_csv omm_kvn file_kind omm_json omm_xml; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  cp -n fuzz/corpus/$target/* "$corpus"/ 2>/dev/null || true
  echo "== fuzz_$target for ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" "$corpus" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
      -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1 2>"$build/fuzz_$target.log"; then
    status=1
    tail -n 40 "$build/fuzz_$target.log"
    echo "fuzz_$target failed; inputs in $findings" >&2
  else
    grep -E '^stat::number_of_executed_units' "$build/fuzz_$target.log" || true
  fi
done
exit $status
