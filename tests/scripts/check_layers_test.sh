#!/usr/bin/env bash
# The layer check on copies of src/, each with one change: the sources as
# they stand pass; a use of a folder above or beside the user fails, naming
# the file and the include (or the target and the library); a file is judged
# by its folder, whatever its name; omm's wings use its core and never one
# another, and its core uses no wing.
#
# Usage: check_layers_test.sh ROOT
set -euo pipefail
root=$(cd "$1" && pwd)
check="$root/scripts/check-layers"
work=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-layers-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME STATUS EXPECTED-TEXT CHANGE: runs the check on a fresh copy of
# src/ after CHANGE (a shell command run in the copy's root); an empty
# EXPECTED-TEXT asks for no output at all.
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

expect "the sources pass" 0 "" ":"
expect "base includes program" 1 \
  'src/base/errors.cc:1: includes "program/program_driver.h": program is above base' \
  'sed -i "1i #include \"program/program_driver.h\"" src/base/errors.cc'
expect "a sibling includes a sibling" 1 \
  'src/files/channels.h:1: includes "console/console.h": console is beside files' \
  'sed -i "1i #include \"console/console.h\"" src/files/channels.h'
expect "a new platform file is judged by its folder" 1 \
  'src/console/terminal_windows.cc:2: includes "convert/record_writer.h": convert is above console' \
  'printf "#include \"console/terminal.h\"\n#include \"convert/record_writer.h\"\n" >src/console/terminal_windows.cc'
expect "a new file using only lower folders passes" 0 "" \
  'printf "#include \"base/errors.h\"\n" >src/number_text/new_piece.cc'
expect "a target links a library above it" 1 \
  'target elements links omm: omm is above elements' \
  'printf "target_link_libraries(elements PRIVATE\n  omm)\n" >>src/elements/CMakeLists.txt'
expect "a folder outside the order" 1 \
  'src/extra: a folder the layer order does not name' \
  'mkdir src/extra'

# The wings of omm: each uses the core, never another wing; the core uses
# no wing; from outside, a wing is omm.
expect "a wing includes the core" 0 "" \
  'sed -i "1i #include \"omm/omm_entry.h\"" src/omm/json/json_text.cc'
expect "the core includes a wing" 1 \
  'src/omm/element_file_kind.cc:1: includes "omm/json/json_text.h": omm/json is above omm' \
  'sed -i "1i #include \"omm/json/json_text.h\"" src/omm/element_file_kind.cc'
expect "a wing includes another wing" 1 \
  'src/omm/xml/xml_pieces.h:1: includes "omm/csv/omm_csv_reader.h": omm/csv is beside omm/xml' \
  'sed -i "1i #include \"omm/csv/omm_csv_reader.h\"" src/omm/xml/xml_pieces.h'
expect "a file deeper in a wing is the wing's" 1 \
  'src/omm/kvn/lines/cut.cc:1: includes "omm/json/json_text.h": omm/json is beside omm/kvn' \
  'mkdir src/omm/kvn/lines && printf "#include \"omm/json/json_text.h\"\n" >src/omm/kvn/lines/cut.cc'
expect "a layer below includes a wing" 1 \
  'src/elements/set_reader.h:1: includes "omm/kvn/omm_kvn_reader.h": omm/kvn is above elements' \
  'sed -i "1i #include \"omm/kvn/omm_kvn_reader.h\"" src/elements/set_reader.h'
expect "a layer above includes a wing" 0 "" \
  'sed -i "1i #include \"omm/kvn/omm_kvn_reader.h\"" src/convert/record_block.cc'
# A link is named at the line its target_link_libraries( starts, here the
# first after the file's own lines.
after() { echo $(($(wc -l <"$root/$1") + 1)); }
expect "the core links a wing" 1 \
  "src/omm/CMakeLists.txt:$(after src/omm/CMakeLists.txt): target"' omm links omm_csv: omm/csv is above omm' \
  'printf "target_link_libraries(omm PRIVATE omm_csv)\n" >>src/omm/CMakeLists.txt'
expect "a wing links another wing" 1 \
  "src/omm/kvn/CMakeLists.txt:$(after src/omm/kvn/CMakeLists.txt): target"' omm_kvn links omm_xml: omm/xml is beside omm/kvn' \
  'printf "target_link_libraries(omm_kvn PRIVATE\n  omm_xml)\n" >>src/omm/kvn/CMakeLists.txt'
expect "a layer below links a wing" 1 \
  'target elements links omm_json: omm/json is above elements' \
  'printf "target_link_libraries(elements PRIVATE omm_json)\n" >>src/elements/CMakeLists.txt'
expect "a folder in omm that is no wing" 1 \
  'src/omm/extra: a folder the layer order does not name' \
  'mkdir src/omm/extra'

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
