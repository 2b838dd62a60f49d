#!/usr/bin/env python3
"""A results file with one record dropped, repeated or moved inside a day, or a day repeated, is
refused by every tool that reads one, naming the line where another record was expected, with
the tool's status for an input it cannot read (2 for flowac-diff, whose 1 means the runs differ;
1 for the others).

    damaged_days_test.py CASE_DIR flowac-diff=EXE flowac-carry=EXE storal-use=EXE flowac-view=EXE \\
                         [flowac-archive=EXE]

CASE_DIR is an end-to-end case of several days (its expected/FLOWAC.NAL): a day of 15 records,
six D, three R, three F and the three M records; day 3 is lines 31-45. flowac-archive reads a
run folder, so it holds the days against the run's lists; the others have the file alone and
hold every day against the first.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def drop(n):
    return lambda lines: lines[:n - 1] + lines[n:]


def repeat(n):
    return lambda lines: lines[:n] + [lines[n - 1]] + lines[n:]


def swap(n):
    return lambda lines: lines[:n - 1] + [lines[n], lines[n - 1]] + lines[n + 1:]


def redate(n, key):
    return lambda lines: lines[:n - 1] + [lines[n - 1][:9] + key + lines[n - 1][16:]] + lines[n:]


# (what, the change, the line refused, what the message says is expected there[, the same for the
# tools that read the run's lists])
CASES = [
    ("a diversion dropped", drop(33), 33, "13195000D of 2011228"),
    ("a diversion repeated", repeat(33), 34, "13203300D of 2011228"),
    ("two diversions swapped", swap(33), 33, "13195000D of 2011228"),
    ("a reservoir moved before the last diversion", swap(36), 36, "13208000D of 2011228"),
    ("a reach dropped", drop(40), 40, "13186000F of 2011228"),
    ("the second system record dropped", drop(44), 44, "99999902M of 2011228"),
    ("a record dated with another day", redate(35, "2011229"), 35, "13207000D of 2011228"),
    ("a day repeated", lambda lines: lines[:45] + lines[30:45] + lines[45:], 46, "a day after 2011228"),
    ("the days out of order", lambda lines: lines[:30] + lines[45:60] + lines[30:45] + lines[60:], 46,
     "a day after 2011229"),
    # Given the file alone, the first day is the pattern: its fault shows in the next day.
    ("a diversion dropped from the first day", drop(3), 17, "13203300D of 2011227", (3, "13195000D of 2011226")),
]


READ_LISTS = {"flowac-archive"}


def main():
    case_dir = sys.argv[1]
    tools = dict(a.split("=", 1) for a in sys.argv[2:])
    original = open(os.path.join(case_dir, "expected", "FLOWAC.NAL")).read().splitlines(keepends=True)
    assert len(original) >= 60 and original[44].startswith("99999903M2011228"), "not the case expected"
    work = tempfile.mkdtemp(prefix="damaged-days-")
    problems = []
    try:
        for k, (what, change, line, expected, *with_lists) in enumerate(CASES):
            run_dir = os.path.join(work, "run%d" % k)
            shutil.copytree(case_dir, run_dir, ignore=shutil.ignore_patterns("expected", "README*"))
            shutil.copy(os.path.join(case_dir, "expected", "FLOWAC.RPT"), run_dir)
            nal = os.path.join(run_dir, "FLOWAC.NAL")
            with open(nal, "w") as f:
                f.write("".join(change(list(original))))
            empty = os.path.join(work, "into%d" % k)
            os.mkdir(empty)
            commands = {
                "flowac-diff": ([nal, os.path.join(case_dir, "expected", "FLOWAC.NAL")], 2),
                "flowac-carry": ([nal, "2011231", empty], 1),
                "storal-use": (["--day", "2011231", nal, empty], 1),
                "flowac-view": ([nal, os.path.join(work, "view%d" % k)], 1),
                "flowac-archive": (["add", os.path.join(work, "archive%d.sqlite" % k), run_dir], 1),
            }
            for tool, exe in sorted(tools.items()):
                args, status = commands[tool]
                line, expected = with_lists[0] if with_lists and tool in READ_LISTS else CASES[k][2:4]
                p = subprocess.run([exe] + args, capture_output=True, text=True, timeout=60)
                said = p.stderr + p.stdout
                found = re.search(r"FLOWAC\.NAL:(\d+):", said)
                if p.returncode != status or not found or int(found.group(1)) != line or expected not in said:
                    problems.append("%s, %s: status %d (want %d), said: %s (want line %d, %r)"
                                    % (what, tool, p.returncode, status, said.strip(), line, expected))
    finally:
        shutil.rmtree(work)
    for p in problems:
        print(p)
    print("%d cases, %d tools: %d refusals missing or wrong" % (len(CASES), len(tools), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
