#!/usr/bin/env python3
"""Sums the instructions (Ir) of a callgrind output file by the object they
ran in (the program, libexpat, libc, ...): each function's own cost, not what
it called, so the objects add up to the total. Every thread is counted when
the file holds them all (callgrind's default, --separate-threads=no).

Prints "instructions object" per object, largest first, then "total".

Usage: callgrind_objects.py CALLGRIND-OUT
"""
import collections
import re
import sys

NAMED = re.compile(r"^\((\d+)\)(?: (.*))?$")


def main():
    names = {}  # compressed object ids to their names
    costs = collections.Counter()
    events = None
    current = "???"
    skip_next_cost = False
    with open(sys.argv[1], encoding="utf-8", errors="replace") as profile:
        for line in profile:
            line = line.rstrip("\n")
            if not line:
                continue
            head = line[0]
            if head.isdigit() or head in "+-*":
                if skip_next_cost:
                    # The line after calls= is the call's inclusive cost,
                    # which belongs to the function called.
                    skip_next_cost = False
                    continue
                fields = line.split()
                if len(fields) > 1:
                    costs[current] += int(fields[1])
                continue
            key, _, value = line.partition("=")
            if key == "ob":
                match = NAMED.match(value)
                if match:
                    if match.group(2) is not None:
                        names[match.group(1)] = match.group(2)
                    current = names.get(match.group(1), value)
                else:
                    current = value
            elif key == "cob":
                match = NAMED.match(value)
                if match and match.group(2) is not None:
                    names[match.group(1)] = match.group(2)
            elif key == "calls":
                skip_next_cost = True
            elif line.startswith("events:"):
                events = line.split()[1:]
    if events and events[0] != "Ir":
        sys.exit("the first event is not Ir: " + " ".join(events))
    for name, cost in costs.most_common():
        print(cost, name)
    print(sum(costs.values()), "total")


if __name__ == "__main__":
    main()
