#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (fuzz/corpus/TARGET/) from the example basin and
the end-to-end cases under tests/cases: each working directory becomes one bundle, its files as
sections "@@NAME" (fuzz/Bundle.h), daily files cut to a few days so that a seed runs fast."""
import os
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FLOW_INPUTS = ["FLOWAC.IND", "FLOWAC.DPL", "FLOSYS.IND", "FLOCAN.IND", "FLOWAC.RTS", "FLOWAC.HSF",
               "FLOWAC.HSD", "FLOWAC.HSR", "FLOWAC.ALD", "FLOWAC.ALR", "FLOWAC.ALM"]
STORAL_INPUTS = ["STORAL.IND", "STORAL.CRY", "STORAL.SPA", "STORAL.USE", "STORAL.UNC"]


def bundle(files):
    out = b""
    for name, text in files.items():
        out += b"@@" + name.encode() + b"\n" + text
        if text and not text.endswith(b"\n"):
            out += b"\n"
    return out


def first_days(text, days, key_cols):
    """The records of the first `days` dates of a daily file."""
    seen, out = [], []
    for line in text.splitlines(keepends=True):
        key = line[key_cols[0]:key_cols[1]]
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
    run["FLOWAC.HSF"] = first_days(run["FLOWAC.HSF"], 10, (9, 16))
    run["FLOWAC.HSD"] = first_days(run["FLOWAC.HSD"], 10, (9, 16))
    run["FLOWAC.HSR"] = first_days(run["FLOWAC.HSR"], 10, (9, 16))
    run["answers"] = b"Y\nY\nY\n\n"
    write("flowac_run", "example-run1", bundle(run))
    for n in FLOW_INPUTS:
        write("flowac_inputs", f"example-{n}", n.encode() + b"\n" + run[n])


if __name__ == "__main__":
    sys.exit(main())
