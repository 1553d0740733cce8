#!/usr/bin/env python3
"""Writes a large element file for the tests and the benchmarks.

Every set is three lines (name, line 1, line 2) with CR LF ends and valid
check digits, and every field the record uses is varied, so that all the
number text paths run: epochs of both centuries, decays of both signs and
many magnitudes, element set numbers, angles, eccentricities from zero to
0.9999999, mean motions and revolution numbers.

Usage: make_catalog.py SETS OUTPUT [SEED]
"""
import random
import sys

NAMES = ["ISS (ZARYA)", "AO-7", "NOAA 19", "METEOR-M2 3", "FUNCUBE-1 (AO-73)", "XW-2A",
         "SAUDISAT 1C (SO-50)", "CSS (TIANHE)", "HUBBLE", "RS-44 & BREEZE-KM R/B",
         "COSMOS 2251 DEB", "STARLINK-1234", "ONEWEB-0012", "IRIDIUM 33 DEB"]


def check_digit(line68):
    total = 0
    for c in line68:
        if c.isdigit():
            total += int(c)
        elif c == "-":
            total += 1
    return str(total % 10)


def one_set(rng, index):
    catalog = rng.randint(1, 99999)
    name = f"{rng.choice(NAMES)} {index % 1000}"[:24]
    year = rng.randint(0, 99)
    day = rng.randint(1, 365) + rng.randint(0, 99999999) / 1e8
    epoch = f"{year:02d}{day:012.8f}"
    magnitude = rng.choice([10, 100, 1000, 10000, 100000, 1000000, 10000000, 99999999])
    decay = f"{rng.choice('- ')}.{rng.randint(0, magnitude):08d}"
    second = f"{rng.choice('- ')}{rng.randint(0, 99999):05d}-{rng.randint(0, 9)}"
    bstar = f"{rng.choice('- ')}{rng.randint(0, 99999):05d}-{rng.randint(0, 9)}"
    elset = rng.randint(0, 9999)
    line1 = (f"1 {catalog:05d}U {year:02d}{rng.randint(1, 999):03d}A   {epoch} {decay} "
             f"{second} {bstar} 0 {elset:4d}")
    inclination = rng.uniform(0, 180)
    node = rng.uniform(0, 360)
    eccentricity = rng.choice([rng.randint(0, 9999999), rng.randint(0, 9999), rng.randint(0, 99)])
    perigee = rng.uniform(0, 360)
    anomaly = rng.uniform(0, 360)
    motion = rng.uniform(0.9, 17)
    rev = rng.randint(0, 99999)
    line2 = (f"2 {catalog:05d} {inclination:8.4f} {node:8.4f} {eccentricity:07d} "
             f"{perigee:8.4f} {anomaly:8.4f} {motion:11.8f}{rev:5d}")
    assert len(line1) == 68 and len(line2) == 68, (line1, line2)
    return f"{name}\r\n{line1}{check_digit(line1)}\r\n{line2}{check_digit(line2)}\r\n"


def main():
    sets = int(sys.argv[1])
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 2026)
    with open(sys.argv[2], "w", newline="") as out:
        for index in range(sets):
            out.write(one_set(rng, index))


if __name__ == "__main__":
    main()
