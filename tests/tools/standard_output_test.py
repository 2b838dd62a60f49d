#!/usr/bin/env python3
"""Every tool that writes to standard output, with standard output a full device and a pipe
whose reader has gone: the tool ends with status 1 (a finding's 1 stays 1) and says on standard
error that standard output cannot be written and why; it is never ended by the signal of the
pipe. Each row is run with standard output read, too: it writes there, with its own status.

    standard_output_test.py TOOL=EXE...   (a tool not named is left out: the archive may be)
"""
import os
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "scripts", "lib"))
import harness  # noqa: E402  (a run in a working folder of its own)
CASE = os.path.join(TOP, "tests", "cases", "flowacpc-day-227")
RESULTS = os.path.join(CASE, "expected", "FLOWAC.NAL")
OTHER = os.path.join(TOP, "tests", "cases", "flowacpc-both-builds", "expected", "FLOWAC.NAL")
SPA = os.path.join(TOP, "tests", "cases", "storal-typical-year", "STORAL.SPA")

# (tool, arguments); {folder} is a new empty folder for each run, {spa} one holding STORAL.SPA,
# {archive} an archive holding the case's run.
ROWS = [
    ("flowac-diff", [RESULTS, OTHER]),
    ("flowac-diff", ["--csv", RESULTS, OTHER]),
    ("flowac-diff", ["--version"]),
    ("formats-print", []),
    ("flowac-check", [CASE]),
    ("flowac-check", ["--json", CASE]),
    ("flowac-view", ["--help"]),
    ("flowac-run", ["--version"]),
    ("storal-carry", ["--help"]),
    ("flowac-carry", [RESULTS, "2011226", "{folder}"]),
    ("flowac-import", ["--version"]),
    ("storal-use", ["--day", "2011226", RESULTS, "{spa}"]),
    ("flowac-archive", ["list", "{archive}"]),
    ("flowac-archive", ["show", "{archive}", "1"]),
]

OUTPUTS = [("a full device", "No space left on device"), ("a pipe whose reader has gone", "Broken pipe")]


def main():
    exes = dict(a.split("=", 1) for a in sys.argv[1:] if a)
    work = harness.make_working_folder("standard-output-")
    problems = []
    runs = 0
    try:
        archive = os.path.join(work, "season.db")
        if "flowac-archive" in exes:
            subprocess.run([exes["flowac-archive"], "add", archive, os.path.dirname(RESULTS)], check=True,
                           stdout=subprocess.DEVNULL, timeout=30)

        def arguments(args):
            folder, spa = tempfile.mkdtemp(dir=work), tempfile.mkdtemp(dir=work)
            shutil.copy(SPA, spa)
            return [a.format(folder=folder, spa=spa, archive=archive) for a in args]

        def run(exe, args, output):
            """(status, standard output, standard error) with standard output read, /dev/full,
            or a pipe whose reader has gone before the tool writes."""
            err = os.path.join(work, "stderr")
            with open(err, "wb") as e:
                if output == "a full device":
                    with open("/dev/full", "wb") as full:
                        status = subprocess.run([exe] + args, stdout=full, stderr=e, timeout=30).returncode
                    out = None
                elif output:
                    p = subprocess.Popen(["sh", "-c", 'sleep 0.2; exec "$@"', "sh", exe] + args,
                                         stdout=subprocess.PIPE, stderr=e)
                    p.stdout.close()
                    status, out = p.wait(timeout=30), None
                else:
                    p = subprocess.run([exe] + args, stdout=subprocess.PIPE, stderr=e, timeout=30)
                    status, out = p.returncode, p.stdout
            return status, out, open(err, "rb").read().decode("latin-1")

        for tool, args in ROWS:
            if tool not in exes:
                continue
            what = " ".join([tool] + args).replace(TOP + "/", "")
            status, out, _ = run(exes[tool], arguments(args), None)
            if not out or status not in (0, 1):
                problems.append("%s: status %d and %d bytes with its output read" % (what, status, len(out or b"")))
                continue
            for output, reason in OUTPUTS:
                runs += 1
                got, _, err = run(exes[tool], arguments(args), output)
                says = "%s: standard output: cannot be written: %s\n" % (tool, reason)
                if got != 1 or says not in err:
                    problems.append("%s, standard output %s: status %d, standard error %r (wanted 1 and %r)"
                                    % (what, output, got, err, says))
    finally:
        shutil.rmtree(work)
    for p in problems:
        print("FAIL " + p)
    print("%d runs, %d problems" % (runs, len(problems)))
    return 1 if problems or not runs else 0


if __name__ == "__main__":
    sys.exit(main())
