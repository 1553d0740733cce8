#!/usr/bin/env python3
"""Writes the sets of a two-line element file as OMM files in the four
formats CelesTrak offers (CSV with its 17 columns, JSON with numbers, XML as
an ndm of omm elements, KVN messages one after another), for the OMM
benchmark. The values are written as decimal texts taken from the lines'
columns, never through a float, so each entry gives exactly the record of
its set. Every set of the file is written: line 1 and line 2 are found as
the program finds them, with or without a name line; Alpha-5 catalog
numbers are decoded; names are read as code page 437 and written as UTF-8,
escaped for each format (a control character, which no XML text may hold
and which ends a KVN line when it is a line end, becomes "?" there, as the
program would show it anyway).

Usage: make_omm_catalogs.py INPUT.tle OUTPUT-STEM [ENTRIES]
  writes OUTPUT-STEM.csv, .json, .xml and .kvn; with ENTRIES, the sets of
  INPUT are repeated until there are that many entries
"""
import re
import sys
from xml.sax.saxutils import escape

DAYS_BEFORE = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334]


def decimal(text):
    """A column's number as a JSON number would spell it: '.5' -> '0.5',
    '028.4700' -> '28.4700' (JSON allows no leading zeros), blanks -> '0'."""
    text = text.strip()
    negative = text.startswith("-")
    text = text.lstrip("+-")
    whole, point, fraction = text.partition(".")
    whole = whole.lstrip("0") or "0"
    text = whole + point + fraction if fraction else whole
    return ("-" if negative else "") + text


def iso_epoch(column):
    """YYDDD.DDDDDDDD as ISO 8601 with microseconds, exactly: a hundred-
    millionth of a day is 864 microseconds."""
    year = int(column[:2])
    year += 2000 if year <= 57 else 1900  # as the record writes it: 00 to 57 are 2000 to 2057
    day = int(column[2:5])
    micros = int(column[6:14]) * 864
    leap = year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)
    month = 12
    while month > 1 and DAYS_BEFORE[month - 1] + (1 if leap and month > 2 else 0) >= day:
        month -= 1
    day_of_month = day - DAYS_BEFORE[month - 1] - (1 if leap and month > 2 else 0)
    seconds, micro = divmod(micros, 1_000_000)
    hours, seconds = divmod(seconds, 3600)
    minutes, seconds = divmod(seconds, 60)
    return f"{year:04d}-{month:02d}-{day_of_month:02d}T{hours:02d}:{minutes:02d}:{seconds:02d}.{micro:06d}"


def exponent_field(text):
    """A two-line exponent field (' 12345-4') as a decimal text (0.12345E-4);
    a blank or unreadable field as 0."""
    text = text.strip()
    sign = "-" if text.startswith("-") else ""
    text = text.lstrip("+-")
    digits, exponent = text[:-2], text[-2:]
    if not digits.isdigit() or exponent[0] not in "+-" or not exponent[1].isdigit():
        return "0"
    return f"{sign}0.{digits}E{exponent}"


# The Alpha-5 letters for 10 to 33: I and O are not used.
ALPHA5 = "ABCDEFGHJKLMNPQRSTUVWXYZ"


def catalog_number(column):
    """Columns 3 to 7 of a line: five digits, or a letter and four digits."""
    column = column.strip()
    if column and column[0] in ALPHA5:
        return (ALPHA5.index(column[0]) + 10) * 10000 + int(column[1:])
    return int(column)


def whole_number(column):
    """A whole-number column (element set number, revolution number); blanks are 0."""
    column = column.strip()
    return str(int(column)) if column else "0"


def is_set(line1, line2):
    """Line 1 and line 2 of a set, as the program's reader finds them."""
    if not (line1.startswith("1 ") and line2.startswith("2 ") and len(line1) == 69 and len(line2) == 69):
        return False
    try:
        return catalog_number(line1[2:7]) != 0 and catalog_number(line2[2:7]) != 0
    except ValueError:
        return False


def name_of(line, catalog):
    """The name a set goes by: its name line without the 3LE "0 " and the
    blanks that end it, or its catalog number when it has none."""
    if line is None or line.startswith("1 ") or line.startswith("2 "):
        line = ""
    line = line.lstrip(" ")
    if line.startswith("0 "):
        line = line[2:]
    line = line.rstrip(" ")
    return line if line else f"{catalog:05d}"


def entries(path):
    # Code page 437, the two-line files' own; only CR and LF end lines.
    with open(path, encoding="cp437", newline="") as tle:
        lines = [line.rstrip("\r") for line in re.split("\n|\r(?!\n)", tle.read())]
    i = 0
    while i + 1 < len(lines):
        line1, line2 = lines[i], lines[i + 1]
        if not is_set(line1, line2):
            i += 1
            continue
        catalog = catalog_number(line1[2:7])
        name = name_of(lines[i - 1] if i > 0 else None, catalog)
        i += 2
        launch_year = line1[9:11].strip()
        century = "" if not launch_year.isdigit() else ("19" if int(launch_year) >= 57 else "20")
        yield [
            ("OBJECT_NAME", name, False),
            ("OBJECT_ID", f"{century}{launch_year}-{line1[11:14].strip()}{line1[14:17].strip()}", False),
            ("EPOCH", iso_epoch(line1[18:32]), False),
            ("MEAN_MOTION", decimal(line2[52:63]), True),
            ("ECCENTRICITY", "0." + line2[26:33], True),
            ("INCLINATION", decimal(line2[8:16]), True),
            ("RA_OF_ASC_NODE", decimal(line2[17:25]), True),
            ("ARG_OF_PERICENTER", decimal(line2[34:42]), True),
            ("MEAN_ANOMALY", decimal(line2[43:51]), True),
            ("EPHEMERIS_TYPE", "0", True),
            ("CLASSIFICATION_TYPE", "U", False),
            ("NORAD_CAT_ID", str(catalog), True),
            ("ELEMENT_SET_NO", whole_number(line1[64:68]), True),
            ("REV_AT_EPOCH", whole_number(line2[63:68]), True),
            ("BSTAR", exponent_field(line1[53:61]), True),
            ("MEAN_MOTION_DOT", decimal(line1[33:43]), True),
            ("MEAN_MOTION_DDOT", exponent_field(line1[44:52]), True),
        ]


def csv_field(text):
    return '"' + text.replace('"', '""') + '"' if any(c in text for c in ',"\r\n') else text


def json_string(text):
    """A JSON string: quotes, backslashes and control characters escaped."""
    out = []
    for c in text:
        if c in '"\\':
            out.append("\\" + c)
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            out.append(f"\\u{ord(c):04x}")
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


def without_controls(text):
    """The text with each control character as "?"."""
    return "".join("?" if ord(c) < 0x20 or ord(c) == 0x7F else c for c in text)


METADATA = {"OBJECT_NAME", "OBJECT_ID"}
MEAN_ELEMENTS = {"EPOCH", "MEAN_MOTION", "ECCENTRICITY", "INCLINATION", "RA_OF_ASC_NODE",
                 "ARG_OF_PERICENTER", "MEAN_ANOMALY"}


def xml_omm(entry):
    values = {key: escape(without_controls(value)) for key, value, _ in entry}
    def elements(keys):
        return "".join(f"<{k}>{values[k]}</{k}>" for k, _, _ in entry if k in keys)
    tle_keys = {k for k, _, _ in entry} - METADATA - MEAN_ELEMENTS
    return ('<omm id="CCSDS_OMM_VERS" version="2.0">\n<header><CREATION_DATE/><ORIGINATOR/></header><body><segment>'
            f"<metadata>{elements(['OBJECT_NAME', 'OBJECT_ID'])}<CENTER_NAME>EARTH</CENTER_NAME>"
            "<REF_FRAME>TEME</REF_FRAME><TIME_SYSTEM>UTC</TIME_SYSTEM><MEAN_ELEMENT_THEORY>SGP4</MEAN_ELEMENT_THEORY>"
            f"</metadata><data><meanElements>{elements(MEAN_ELEMENTS)}</meanElements>"
            f"<tleParameters>{elements(tle_keys)}</tleParameters></data></segment></body></omm>\n")


def kvn_message(entry):
    out = ["CCSDS_OMM_VERS = 2.0", "CREATION_DATE = 2026-12-20T10:16:08", "ORIGINATOR = CELESTRAK", ""]
    for key, value, _ in entry:
        out.append(f"{key} = {without_controls(value)}")
        if key == "OBJECT_ID":
            out += ["CENTER_NAME = EARTH", "REF_FRAME = TEME", "TIME_SYSTEM = UTC", "MEAN_ELEMENT_THEORY = SGP4", ""]
    return "\n".join(out) + "\n\n"


def main():
    source, stem = sys.argv[1], sys.argv[2]
    # Each set's texts are made once: a catalog of repeated sets is written
    # as fast as it is copied.
    texts = []
    for entry in entries(source):
        members = ",".join(f'"{key}":' + (value if number else json_string(value)) for key, value, number in entry)
        texts.append((",".join(csv_field(value) for _, value, _ in entry) + "\r\n", "{" + members + "}",
                      xml_omm(entry), kvn_message(entry), ",".join(key for key, _, _ in entry) + "\r\n"))
    count = int(sys.argv[3]) if len(sys.argv) > 3 else len(texts)
    if not texts:
        count = 0
    files = [open(stem + suffix, "w", encoding="utf-8", newline="") for suffix in (".csv", ".json", ".xml", ".kvn")]
    csv, js, xml, kvn = files
    with csv, js, xml, kvn:
        xml.write('<?xml version="1.0" encoding="UTF-8"?>\n<ndm xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
                  'xsi:noNamespaceSchemaLocation="https://sanaregistry.org/r/ndmxml_unqualified/'
                  'ndmxml-2.0.0-master-2.0.xsd">\n')
        js.write("[")
        if count:
            csv.write(texts[0][4])
        for index in range(count):
            row, member, omm, message, _ = texts[index % len(texts)]
            csv.write(row)
            js.write(("" if index == 0 else ",\n") + member)
            xml.write(omm)
            kvn.write(message)
        js.write("]\n")
        xml.write("</ndm>\n")


if __name__ == "__main__":
    main()
