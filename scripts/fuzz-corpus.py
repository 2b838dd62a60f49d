#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (fuzz/corpus/TARGET/) from the example basin and
the end-to-end cases under tests/cases and the small network of the bad-input catalogue
(tests/robustness/catalogue.py): each working directory becomes one bundle, its files as sections
"@@NAME" (fuzz/Bundle.h), daily files cut to a few days so that a seed runs fast. The readers'
target (flowac_inputs) takes one file: its name on the first line, then its text."""
import importlib.util
import os
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "scripts", "lib"))
import formats  # noqa: E402  (the layouts of the files, from formats/)
FLOW_INPUTS = formats.flow_input_files()
STORAL_INPUTS = ["STORAL.IND", "STORAL.CRY", "STORAL.SPA", "STORAL.USE", "STORAL.UNC"]


def bundle(files):
    out = b""
    for name, text in files.items():
        out += b"@@" + name.encode() + b"\n" + text
        if text and not text.endswith(b"\n"):
            out += b"\n"
    return out


def first_days(text, days):
    """The records of the first `days` dates of a daily file (the date in the columns of the
    diversion file's date key, as in the other two)."""
    first, last = formats.record("FLOWAC.HSD", "diversion").columns("dateKey")
    seen, out = [], []
    for line in text.splitlines(keepends=True):
        key = line[first - 1:last]
        if key not in seen:
            if len(seen) == days:
                break
            seen.append(key)
        out.append(line)
    return b"".join(out)


def read_dir(d, names):
    files = {}
    for n in names + ["answers"]:
        p = os.path.join(d, n)
        if os.path.exists(p):
            files[n] = open(p, "rb").read()
    return files


def write(target, name, data):
    folder = os.path.join(TOP, "fuzz", "corpus", target)
    os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, name), "wb").write(data)


def main():
    ex = os.path.join(TOP, "examples")
    # Storal: the example year and every Storal case.
    storal_dirs = [("example", os.path.join(ex, "storal"))]
    cases = os.path.join(TOP, "tests", "cases")
    if os.path.isdir(cases):
        for c in sorted(os.listdir(cases)):
            d = os.path.join(cases, c)
            if os.path.exists(os.path.join(d, "STORAL.SPA")):
                storal_dirs.append((c, d))
            elif os.path.exists(os.path.join(d, "FLOWAC.IND")):
                flow = read_dir(d, FLOW_INPUTS)
                write("flowac_run", c, bundle(flow))
    for name, d in storal_dirs:
        files = read_dir(d, STORAL_INPUTS)
        files.setdefault("STORAL.USE", b"")
        write("storal_run", name, bundle(files))
        for k, n in enumerate(["STORAL.SPA", "STORAL.CRY", "STORAL.UNC", "STORAL.IND", "STORAL.USE"]):
            if n in files:
                write("storal_inputs", f"{name}-{n}", bytes([k]) + files[n])
    # Flow accounting: the example's first run, cut to ten days.
    run = read_dir(os.path.join(ex, "basin"), FLOW_INPUTS)
    run.update(read_dir(os.path.join(ex, "run1"), FLOW_INPUTS))
    for n in ("FLOWAC.HSF", "FLOWAC.HSD", "FLOWAC.HSR"):
        run[n] = first_days(run[n], 10)
    run["answers"] = b"Y\nY\nY\n\n"
    write("flowac_run", "example-run1", bundle(run))
    for n in FLOW_INPUTS:
        write("flowac_inputs", f"example-{n}", n.encode() + b"\n" + run[n])
    small_network()
    record_fields()
    record_writes()


def catalogue():
    found = importlib.util.spec_from_file_location(
        "catalogue", os.path.join(TOP, "tests", "robustness", "catalogue.py"))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def small_network():
    """The catalogue's network in both builds, with the season files read and, for the readers,
    a results file of one day written by hand in the results layouts."""
    cat = catalogue()
    def encoded(texts):
        return {n: t.encode("latin-1") for n, t in texts.items()}
    for target, legacy in (("flowac_run", False), ("flowac_legacy_run", True)):
        texts = cat.flow_base(legacy)
        write(target, "small", bundle(encoded(texts)))
        texts["answers"] = "Y\nY\nY\n\n"
        write(target, "small-seasons", bundle(encoded(texts)))
        texts["answers"] = "N\n"
        cat.group1(17, 5)(texts)  # the results file listed
        cat.values(cat.R, 3, year=1864, month=6, day=1)(texts)  # a right of a decree block
        write(target, "small-listing-decree", bundle(encoded(texts)))
    for n, t in cat.flow_base(False).items():
        if n != "answers":
            write("flowac_inputs", "small-" + n, n.encode() + b"\n" + t.encode("latin-1"))
    nal = ("13190100D2011154      24.0      17.0      43.7      66.3      47.6\n"
           "13195000D2011154      30.0       0.0      20.0     200.0      59.5\n"
           "13190000R2011154      24.0       8.3       0.0       0.0   49600.0\n"
           "13185000F2011154     226.0     204.0     -15.0     226.0  18900704\n"
           "99999901M2011154       1.5       2.5       3.5       4.5       5.5\n"
           "99999902M2011154       6.5       7.5\n"
           "99999903M2011154      11.0      12.0      13.0      14.0      15.0\n"
           "13186000F2011154 *********     238.0      28.1      20.9  18900704\n")
    write("flowac_inputs", "small-FLOWAC.NAL", b"FLOWAC.NAL\n" + nal.encode())


def record_fields():
    """One field each: a byte for the kind (odd: Fw.d, even: Iw), one for w = 1 + b % 24 and
    d = b // 24 % w, then the line."""
    def shape(w, d):
        return bytes([24 * d + w - 1])
    seeds = {"f-exponent": b"\x01" + shape(9, 0) + b"    1.5E3", "f-implied": b"\x01" + shape(10, 1) + b"   123",
             "f-blanks": b"\x01" + shape(10, 3) + b" 1 2 . 5 D-2", "f-negative-zero": b"\x01" + shape(10, 0) + b"-0.",
             "f-exponent-implied": b"\x01" + shape(10, 1) + b"   15E2\r", "f-wide": b"\x01" + shape(24, 3) +
             b"1234567890.12345678901234", "i-negative": b"\x00" + shape(4, 0) + b" -12",
             "i-too-large": b"\x00" + shape(10, 0) + b"2147483648", "i-lowest": b"\x00" + shape(11, 0) + b"-2147483648"}
    for name, data in seeds.items():
        write("records_fields", name, data)


def record_writes():
    """One value each: a byte for the kind (0 float, 1 double, 2 whole number), one for
    w = 1 + b % 40 and d = b // 40 % w, then the value's bytes."""
    import struct
    seeds = {"f-half": b"\x00" + bytes([40 + 4]) + struct.pack("<f", 0.5) + bytes(4),
             "d-tie": b"\x01" + bytes([80 + 8]) + struct.pack("<d", 2.675),
             "d-negative-to-zero": b"\x01" + bytes([8]) + struct.pack("<d", -0.3),
             "d-no-leading-zero": b"\x01" + bytes([40 + 2]) + struct.pack("<d", -0.5),
             "i-too-wide": b"\x02" + bytes([3]) + struct.pack("<i", -12345) + bytes(4)}
    for name, data in seeds.items():
        write("records_write", name, data)


if __name__ == "__main__":
    sys.exit(main())
