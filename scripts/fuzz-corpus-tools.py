#!/usr/bin/env python3
"""Writes the seed corpus of the tools' fuzz targets (fuzz/corpus/tools_*/) from runs of the
example season's first run, cut to a few days so that a seed runs fast, made with the programs
and flowac-archive of a build:

    scripts/fuzz-corpus-tools.py BUILD

tools_results and tools_check take a results file and a run's folder (Bundle.h) as they are;
tools_diff two results files apart by a line "@@" (the run against itself, and against the run
with one daily flow changed); tools_carry and tools_storal_use the day on the first line, then
the results file; tools_archive the bytes of an archive holding the run (and the changed one)."""
import os
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "scripts"))
sys.path.insert(0, os.path.join(TOP, "scripts", "lib"))
import harness  # noqa: E402
fc = __import__("fuzz-corpus")  # bundle(), first_days(), write()


def run_folder(build, work, name, change=False):
    d = os.path.join(work, name)
    os.makedirs(d)
    for part in ("basin", "run1"):
        harness.copy_inputs(os.path.join(TOP, "examples", part), d)
    for n in ("FLOWAC.HSF", "FLOWAC.HSD", "FLOWAC.HSR"):
        p = os.path.join(d, n)
        text = fc.first_days(open(p, "rb").read(), 8)
        if change and n == "FLOWAC.HSF":  # one digit of a daily flow changed
            lines = text.split(b"\n")
            line = bytearray(lines[1])
            at = max(i for i, c in enumerate(line) if chr(c).isdigit())
            line[at] = ord("0") + (line[at] - ord("0") + 1) % 10
            lines[1] = bytes(line)
            text = b"\n".join(lines)
        open(p, "wb").write(text)
    open(os.path.join(d, "answers"), "wb").write(b"Y\nY\nY\n\n")
    subprocess.run([os.path.join(build, "FLOWACPC")], cwd=d, stdin=open(os.path.join(d, "answers"), "rb"),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=harness.environment())
    return d


def main():
    build = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="fuzz-corpus-tools-")
    try:
        a = run_folder(build, work, "run1")
        b = run_folder(build, work, "run1b", change=True)
        nal_a = open(os.path.join(a, "FLOWAC.NAL"), "rb").read()
        nal_b = open(os.path.join(b, "FLOWAC.NAL"), "rb").read()
        fourth = sorted({line[9:16] for line in nal_a.splitlines()})[3]
        fc.write("tools_results", "example-run1", nal_a)
        fc.write("tools_diff", "example-run1-itself", nal_a)
        fc.write("tools_diff", "example-run1-changed", nal_a + b"@@\n" + nal_b)
        fc.write("tools_carry", "example-run1-day4", fourth + b"\n" + nal_a)
        fc.write("tools_storal_use", "example-run1-day4", fourth + b"\n" + nal_a)
        fc.write("tools_storal_use", "example-run1-oct31", b"\n" + nal_a)
        files = {n: open(os.path.join(a, n), "rb").read() for n in sorted(os.listdir(a))}
        fc.write("tools_check", "example-run1", fc.bundle({n: t for n, t in files.items()
                                                           if n not in ("FLOWAC.RPT", "FLOWAC.NAL")}))
        storal = {n: open(os.path.join(TOP, "examples", "storal", n), "rb").read()
                  for n in sorted(os.listdir(os.path.join(TOP, "examples", "storal")))}
        fc.write("tools_check", "example-storal", fc.bundle(storal))
        db = os.path.join(work, "seasons.db")
        archive = os.path.join(build, "tools", "flowac-archive", "flowac-archive")
        for d in (a, b):
            subprocess.run([archive, "add", db, d, "--status", "0"], check=True, stdout=subprocess.DEVNULL,
                           env=harness.environment())
        # The archive whole in its one file (no -wal beside it), as a file sent on would be.
        subprocess.run(["sqlite3", db, "PRAGMA journal_mode=DELETE; VACUUM;"], check=False, stdout=subprocess.DEVNULL)
        fc.write("tools_archive", "example-two-runs", open(db, "rb").read())
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
