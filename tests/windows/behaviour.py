#!/usr/bin/env python3
"""The Windows programs under Wine, where Windows differs from Linux: one table of runs on the
end-to-end cases, each a change to a case folder and what the run must do.

    behaviour.py RUN-DIR CASES-DIR

RUN-DIR holds the launchers of FLOWACPC, FLOWAC, Storal and flowac-view (tests/windows/wine_run.py without
--lf), CASES-DIR is tests/cases. Every run is in a fresh copy of its case with a time limit;
standard output and every file written must end each line with CR LF.

  same      status, console and files are the case's expected ones (after CR LF -> LF)
  refused   status 1, the named file untouched, its name on the console or standard error,
            and nothing written beside it under any case of its name
  ends      the run ends (no wait on input that will not come), status 0 or 1
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "scripts", "lib"))
import harness  # noqa: E402  (a run in a working folder of its own)

LIMIT = 60


def lower_names(folder):
    for f in os.listdir(folder):
        if f != f.lower():
            os.rename(os.path.join(folder, f), os.path.join(folder, f.lower()))


def put(name, text):
    def edit(folder):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(text)
    return edit


LEFT = b"left by an earlier run\r\n"

# (what, program, case, edit of the folder, standard input, outcome, file for `refused`)
ROWS = [
    ("input files named in lower case", "FLOWACPC", "flowacpc-day-227", lower_names, "answers", "same", None),
    ("input files named in lower case (legacy build)", "FLOWAC", "flowac-both-builds", lower_names, "answers", "same", None),
    ("Storal's input files named in lower case", "Storal", "storal-typical-year", lower_names, "answers", "same", None),
    ("an existing report named in lower case", "FLOWACPC", "flowacpc-day-227", put("flowac.rpt", LEFT), "answers",
     "refused", "flowac.rpt"),
    ("an existing results file named in lower case", "FLOWACPC", "flowacpc-day-227", put("flowac.nal", LEFT), "answers",
     "refused", "flowac.nal"),
    ("an existing Storal report", "Storal", "storal-typical-year", put("Storal.Rpt", LEFT), "answers", "refused",
     "Storal.Rpt"),
    ("an existing CARRYOUT", "Storal", "storal-typical-year", put("carryout", LEFT), "answers", "refused", "carryout"),
    ("no standard input at all", "FLOWACPC", "flowacpc-day-227", None, "none", "ends", None),
    ("standard input closed at once", "FLOWACPC", "flowacpc-day-227", None, "closed", "ends", None),
    ("standard input closed after the first answer", "FLOWACPC", "flowacpc-day-227", None, b"Y\r\n", "ends", None),
    ("no standard input (legacy build)", "FLOWAC", "flowac-both-builds", None, "none", "ends", None),
    ("Storal, standard input closed at once", "Storal", "storal-typical-year", None, "closed", "ends", None),
]


def from_crlf(name, data, problems):
    if data.count(b"\n") != data.count(b"\r\n"):
        problems.append(f"{name}: a line ends with LF alone")
    return data.replace(b"\r\n", b"\n")


def run(row, run_dir, cases):
    what, prog, case, edit, stdin, outcome, named = row
    src = os.path.join(cases, case)
    work = harness.make_working_folder("windows-", copy_from=src)
    problems = []
    try:
        if edit:
            edit(work)
        before = {f: open(os.path.join(work, f), "rb").read() for f in os.listdir(work)}
        if stdin == "answers":
            given = open(os.path.join(src, "answers"), "rb") if os.path.exists(os.path.join(src, "answers")) else subprocess.DEVNULL
        elif stdin == "none":
            given = subprocess.DEVNULL
        else:
            given = subprocess.PIPE
        env = harness.environment()
        p = subprocess.Popen([os.path.join(run_dir, prog)], cwd=work, stdin=given, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, env=env)
        try:
            text = b"" if stdin == "closed" else stdin if isinstance(stdin, bytes) else None
            out, err = p.communicate(input=text, timeout=LIMIT)
        except subprocess.TimeoutExpired:
            p.kill()
            p.communicate()
            return [f"no end within {LIMIT} s (waits on input that will not come)"]
        out = from_crlf("stdout", out, problems)
        err = err.replace(b"\r\n", b"\n")
        got = {}
        for f in os.listdir(work):
            data = open(os.path.join(work, f), "rb").read()
            if f not in before:
                got[f] = from_crlf(f, data, problems)
            elif data != before[f]:
                problems.append(f"{f}: an input file was changed")
        if outcome == "same":
            exp = os.path.join(src, "expected")
            want = {f: open(os.path.join(exp, f), "rb").read() for f in os.listdir(exp)}
            got["stdout"], got["status"] = out, f"{p.returncode}\n".encode()
            for f in sorted(set(want) | set(got)):
                if want.get(f) != got.get(f):
                    problems.append(f"{f}: " + ("not written" if f not in got else "not expected" if f not in want
                                                else "differs from the expected file"))
        elif outcome == "refused":
            if p.returncode != 1:
                problems.append(f"status {p.returncode}, expected 1")
            if named.upper().encode() not in (out + err).upper():
                problems.append(f"{named} is not named: {(out + err)[-200:]!r}")
            if open(os.path.join(work, named), "rb").read() != LEFT:
                problems.append(f"{named} was changed")
            twins = [f for f in os.listdir(work) if f.lower() == named.lower() and f != named]
            if twins:
                problems.append(f"written beside it: {twins}")
        elif p.returncode not in (0, 1):
            problems.append(f"status {p.returncode}")
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def tool_with_non_ascii_folder(run_dir, cases):
    """flowac-view given a results file and a new folder named beyond ASCII ("Årsvy ø"): the
    folder of that very name holds the CSV files and the page, each line ended with CR LF."""
    work = harness.make_working_folder("windows-")
    try:
        nal = os.path.join(cases, "flowacpc-day-227", "expected", "FLOWAC.NAL")
        folder = "\u00c5rsvy \u00f8"
        p = subprocess.run([os.path.join(run_dir, "flowac-view"), nal, folder], cwd=work,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=LIMIT)
        if p.returncode != 0:
            return [f"status {p.returncode}: {p.stderr[-300:]!r}"]
        if os.listdir(work) != [folder]:
            return [f"made {os.listdir(work)!r}, not {folder!r}"]
        problems = []
        made = sorted(os.listdir(os.path.join(work, folder)))
        if "season.html" not in made or "diversions.csv" not in made:
            problems.append(f"the folder holds {made}")
        for f in made:
            from_crlf(f, open(os.path.join(work, folder, f), "rb").read(), problems)
        return problems
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    run_dir, cases = (os.path.abspath(a) for a in sys.argv[1:3])
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        results = list(pool.map(lambda row: (row, run(row, run_dir, cases)), ROWS))
    results.append((("a new folder named beyond ASCII", "flowac-view"), tool_with_non_ascii_folder(run_dir, cases)))
    for row, problems in results:
        print(("FAIL " if problems else "ok   ") + f"{row[0]} [{row[1]}]")
        for p in problems:
            print("  " + p)
        failed += bool(problems)
    print(f"{len(results) - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


main()
