#!/usr/bin/env python3
"""flowac-carry with its standard streams closed, or with a standard output whose reader has
gone: it writes the three files as it does with them open (none of them opened where its own
text would land in it) and ends with status 0, not by a signal; with the reader gone its
summary is lost, and that is status 1 (tests/tools/standard_output_test.py checks the message).

    streams_test.py FLOWAC-CARRY RESULTS DATE
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))), "scripts", "lib"))
import harness  # noqa: E402  (a run in a working folder of its own)

FILES = ("FLOWAC.ALD", "FLOWAC.ALR", "FLOWAC.ALM")


def main():
    carry, results, date = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    work = harness.make_working_folder("carry-streams-")
    problems = []
    try:
        def run(name, redirect="", reader_gone=False):
            folder = os.path.join(work, name)
            os.mkdir(folder)
            # sh closes the streams; with the reader gone, it is gone before the tool writes.
            cmd = ('sleep 0.2; ' if reader_gone else '') + 'exec "$0" "$1" "$2" "$3" ' + redirect
            p = subprocess.Popen(["sh", "-c", cmd, carry, results, date, folder], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL)
            if reader_gone:
                p.stdout.close()
            else:
                p.communicate()
            status = p.wait(timeout=30)
            return status, {f: open(os.path.join(folder, f), "rb").read() for f in FILES
                            if os.path.exists(os.path.join(folder, f))}

        status, want = run("open")
        if status != 0 or len(want) != len(FILES):
            problems.append("with its streams open: status %d, files %s" % (status, sorted(want)))
        for what, redirect, gone, wanted in [("standard output closed", ">&-", False, 0),
                                             ("all three closed", "<&- >&- 2>&-", False, 0),
                                             ("standard output a closed pipe", "", True, 1)]:
            status, got = run(what.replace(" ", "-"), redirect, gone)
            if status != wanted:
                problems.append("%s: status %d, not %d" % (what, status, wanted))
            if got != want:
                problems.append("%s: the files written are not those of the run with its streams open" % what)
    finally:
        shutil.rmtree(work)
    for p in problems:
        print("FAIL " + p)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
