#!/usr/bin/env python3
"""Writes the sets of a two-line element file as OMM files in the four
formats CelesTrak offers (CSV with its 17 columns, JSON with numbers, XML as
an ndm of omm elements, KVN messages one after another), for the OMM
benchmark. The values are written as decimal texts taken from the lines'
columns, never through a float, so each entry gives exactly the record of
its set.

Usage: make_omm_catalogs.py INPUT.tle OUTPUT-STEM
  writes OUTPUT-STEM.csv, .json, .xml and .kvn
"""
import sys
from xml.sax.saxutils import escape

DAYS_BEFORE = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334]


def decimal(text):
    """A column's number as a JSON number would spell it: '.5' -> '0.5'."""
    text = text.strip()
    negative = text.startswith("-")
    text = text.lstrip("+-")
    if text.startswith("."):
        text = "0" + text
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
    """A two-line exponent field (' 12345-4') as a decimal text (0.12345E-4)."""
    text = text.strip()
    sign = "-" if text.startswith("-") else ""
    text = text.lstrip("+-")
    return f"{sign}0.{text[:-2]}E{text[-2:]}"


def entries(path):
    with open(path, newline="") as tle:
        lines = tle.read().split("\r\n")
    for i in range(0, len(lines) - 2, 3):
        name, line1, line2 = lines[i].rstrip(), lines[i + 1], lines[i + 2]
        yield [
            ("OBJECT_NAME", name, False),
            ("OBJECT_ID", f"19{line1[9:11]}-{line1[11:14]}{line1[14:17].strip()}", False),
            ("EPOCH", iso_epoch(line1[18:32]), False),
            ("MEAN_MOTION", decimal(line2[52:63]), True),
            ("ECCENTRICITY", "0." + line2[26:33], True),
            ("INCLINATION", decimal(line2[8:16]), True),
            ("RA_OF_ASC_NODE", decimal(line2[17:25]), True),
            ("ARG_OF_PERICENTER", decimal(line2[34:42]), True),
            ("MEAN_ANOMALY", decimal(line2[43:51]), True),
            ("EPHEMERIS_TYPE", "0", True),
            ("CLASSIFICATION_TYPE", "U", False),
            ("NORAD_CAT_ID", str(int(line1[2:7])), True),
            ("ELEMENT_SET_NO", str(int(line1[64:68])), True),
            ("REV_AT_EPOCH", str(int(line2[63:68])), True),
            ("BSTAR", exponent_field(line1[53:61]), True),
            ("MEAN_MOTION_DOT", decimal(line1[33:43]), True),
            ("MEAN_MOTION_DDOT", exponent_field(line1[44:52]), True),
        ]


def csv_field(text):
    return '"' + text.replace('"', '""') + '"' if any(c in text for c in ',"\r\n') else text


def json_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


METADATA = {"OBJECT_NAME", "OBJECT_ID"}
MEAN_ELEMENTS = {"EPOCH", "MEAN_MOTION", "ECCENTRICITY", "INCLINATION", "RA_OF_ASC_NODE",
                 "ARG_OF_PERICENTER", "MEAN_ANOMALY"}


def xml_omm(entry):
    values = {key: escape(value) for key, value, _ in entry}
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
        out.append(f"{key} = {value}")
        if key == "OBJECT_ID":
            out += ["CENTER_NAME = EARTH", "REF_FRAME = TEME", "TIME_SYSTEM = UTC", "MEAN_ELEMENT_THEORY = SGP4", ""]
    return "\n".join(out) + "\n\n"


def main():
    source, stem = sys.argv[1], sys.argv[2]
    with open(stem + ".csv", "w", newline="") as csv, open(stem + ".json", "w", newline="") as js, \
            open(stem + ".xml", "w", newline="") as xml, open(stem + ".kvn", "w", newline="") as kvn:
        xml.write('<?xml version="1.0" encoding="UTF-8"?>\n<ndm xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
                  'xsi:noNamespaceSchemaLocation="https://sanaregistry.org/r/ndmxml_unqualified/'
                  'ndmxml-2.0.0-master-2.0.xsd">\n')
        js.write("[")
        for index, entry in enumerate(entries(source)):
            if index == 0:
                csv.write(",".join(key for key, _, _ in entry) + "\r\n")
            csv.write(",".join(csv_field(value) for _, value, _ in entry) + "\r\n")
            members = ",".join(f'"{key}":' + (value if number else json_string(value)) for key, value, number in entry)
            js.write(("" if index == 0 else ",\n") + "{" + members + "}")
            xml.write(xml_omm(entry))
            kvn.write(kvn_message(entry))
        js.write("]\n")
        xml.write("</ndm>\n")


if __name__ == "__main__":
    main()
