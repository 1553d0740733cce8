# The harness of the source checks' tests (check_layers_test.sh,
# check_platform_names_test.sh): each case runs a check on a fresh copy of
# src/ after one change. Sourced, not run.
#
#   check_on_copies ROOT CHECK NAME   sets up: ROOT the project's root, CHECK
#                                     the check's path under it, NAME the
#                                     temporary folder's name
#   expect NAME STATUS EXPECTED-TEXT CHANGE
#                                     runs the check on a fresh copy of src/
#                                     after CHANGE (a shell command run in the
#                                     copy's root); an empty EXPECTED-TEXT
#                                     asks for no output at all
#   finish                            exits 1 when a case failed

check_on_copies() {
  root=$(cd "$1" && pwd)
  check="$root/$2"
  work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-$3-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  failures=0
}

expect() {
  local name=$1 expected=$2 text=$3 change=$4 status=0
  rm -rf "$work/tree" && mkdir "$work/tree" && cp -r "$root/src" "$work/tree/src"
  (cd "$work/tree" && eval "$change")
  "$check" "$work/tree" >"$work/out" 2>&1 || status=$?
  local found=0
  if [ -n "$text" ]; then grep -qF -- "$text" "$work/out" || found=1; else [ ! -s "$work/out" ] || found=1; fi
  if [ "$status" -ne "$expected" ] || [ "$found" -ne 0 ]; then
    echo "FAIL: $name (status $status, expected $expected and the text: $text)"
    cat "$work/out"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
  fi
}
