#!/usr/bin/env bash
# Converts a copy of an element file in a fresh scratch folder (the program
# appends an empty line to its input, so the tracked file is never touched)
# and shows the start of the resulting AMSAT.ITK.
set -euo pipefail

program=$(realpath "$1")
sample=$(realpath "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tleconv-run-XXXXXX")
name=$(basename "$sample")
cp "$sample" "$scratch/$name"
chmod u+w "$scratch/$name"

cd "$scratch"
"$program" "$name"
echo
echo "== $scratch/AMSAT.ITK (first 28 of $(wc -l < AMSAT.ITK) lines) =="
head -n 28 AMSAT.ITK
