#!/usr/bin/env python3
"""Writes an element file of SETS real sets for the benchmarks: the
three-line sets of the given two-line files, one after another, repeated
until there are SETS of them. The bytes of each set are kept as they are
(CR LF line ends are written either way).

Usage: repeat_sets.py SETS OUTPUT FILE...
"""
import sys


def three_line_sets(path):
    with open(path, "rb") as tle:
        lines = tle.read().replace(b"\r\n", b"\n").split(b"\n")
    sets = []
    for i in range(1, len(lines) - 1):
        if lines[i].startswith(b"1 ") and lines[i + 1].startswith(b"2 "):
            name = lines[i - 1] if not lines[i - 1].startswith(b"2 ") else b""
            sets.append(name + b"\r\n" + lines[i] + b"\r\n" + lines[i + 1] + b"\r\n")
    return sets


def main():
    count, output, sources = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    sets = [one for path in sources for one in three_line_sets(path)]
    if not sets:
        sys.exit("no sets in " + " ".join(sources))
    whole, rest = divmod(count, len(sets))
    with open(output, "wb") as out:
        block = b"".join(sets)
        for _ in range(whole):
            out.write(block)
        out.write(b"".join(sets[:rest]))


if __name__ == "__main__":
    main()
