#!/usr/bin/env python3
"""Runs a program on the end-to-end cases tests/cases/<prefix>*/ and compares what it leaves
with the case's expected/ folder, byte for byte.

    run_cases.py --exe PROGRAM --cases TESTS/CASES --prefix flowacpc- [--write] [--crlf]

(the prefixes: flowacpc- for FLOWACPC, flowac- for FLOWAC, storal- for Storal)

A case folder holds the input files, `answers` (the console lines; without it there is no
standard input), a README and expected/: every file the run creates, `stdout` and `status`.
The run happens in a temporary copy of the folder with SOURCE_DATE_EPOCH=1700000000. A case
passes when the status, standard output and files are as expected, no other file appears and
no input file changes (an input listed in expected/ is compared with its expected content).
--write records what the run leaves as the expected files (check them by hand before
committing them). --crlf is for the Windows build: every line of its standard output and of
each file it writes must end with CR LF, and is compared with the expected file's line ending
in LF.
"""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "scripts", "lib"))
import harness  # noqa: E402  (a run in a working folder of its own)


def first_difference(want, got):
    a, b = want.split(b"\n"), got.split(b"\n")
    i = next(i for i in range(max(len(a), len(b))) if (a[i] if i < len(a) else None) != (b[i] if i < len(b) else None))
    show = lambda v: "(no line)" if v is None else v.decode("latin-1")
    return (f"line {i + 1}:\n  expected {show(a[i] if i < len(a) else None)}\n"
            f"  got      {show(b[i] if i < len(b) else None)}")


def from_crlf(name, data, problems):
    if data.count(b"\n") != data.count(b"\r\n"):
        problems.append(f"{name}: a line ends with LF alone (the Windows build ends each with CR LF)")
        return data
    return data.replace(b"\r\n", b"\n")


def run_case(exe, folder, write, crlf=False):
    work = harness.make_working_folder("case-", copy_from=folder)
    try:
        before = {f: open(os.path.join(work, f), "rb").read() for f in os.listdir(work)}
        answers = os.path.join(folder, "answers")
        stdin = open(answers, "rb") if os.path.exists(answers) else subprocess.DEVNULL
        p = subprocess.run([exe], cwd=work, stdin=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, env=harness.environment(), timeout=60)
        got = {"stdout": p.stdout, "status": f"{p.returncode}\n".encode()}
        problems = []
        if crlf:
            got["stdout"] = from_crlf("stdout", p.stdout, problems)
        for f in os.listdir(work):
            data = open(os.path.join(work, f), "rb").read()
            if f not in before:
                got[f] = from_crlf(f, data, problems) if crlf else data
            elif data != before[f]:
                problems.append(f"{f}: an input file was changed")
        exp = os.path.join(folder, "expected")
        if write:
            shutil.rmtree(exp, ignore_errors=True)
            os.makedirs(exp)
            for f, data in got.items():
                open(os.path.join(exp, f), "wb").write(data)
            return problems
        want = {f: open(os.path.join(exp, f), "rb").read() for f in os.listdir(exp)}
        for f in sorted(set(want) | set(got)):
            if f not in got:
                problems.append(f"{f}: not written")
            elif f not in want:
                problems.append(f"{f}: written, but not expected")
            elif got[f] != want[f]:
                problems.append(f"{f} differs from " + first_difference(want[f], got[f]))
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--exe", required=True)
    ap.add_argument("--cases", required=True)
    ap.add_argument("--prefix", required=True)
    ap.add_argument("--write", action="store_true")
    ap.add_argument("--crlf", action="store_true")
    args = ap.parse_args()
    cases = sorted(d for d in os.listdir(args.cases) if d.startswith(args.prefix))
    failed = 0
    for d in cases:
        problems = run_case(os.path.abspath(args.exe), os.path.join(args.cases, d), args.write, args.crlf)
        print(("FAIL " if problems else "ok   ") + d)
        for p in problems:
            print("  " + p)
        failed += bool(problems)
    print(f"{len(cases) - failed} passed, {failed} failed")
    sys.exit(1 if failed or not cases else 0)


main()
