#!/usr/bin/env python3
"""The faults an office meets around the files: each program run on a small end-to-end case
(tests/cases) with its standard streams closed, an input that is a FIFO, a device, a folder or
larger than the programs' bound, a console that cannot be read, a standard output whose reader
has gone, and too little memory:

    process.py [--flowacpc EXE] [--flowac EXE] [--storal EXE] [--no-memory-limit]

Closed streams: the files the run writes are those of the case (nothing of the console in
them) and the status is the case's. Every other row: status 1, no hang, a message on standard
error that names the file (or stream) and says what is wrong, no pause, and no file created
when the run is refused at start-up. --no-memory-limit leaves out the run under a small
address-space limit (a sanitizer build reserves more than any such limit at start).
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "scripts", "lib"))
import harness  # noqa: E402  (a run in a working folder of its own)
CASES = os.path.join(TOP, "tests", "cases")
SMALL = {"flowacpc": "flowacpc-both-builds", "flowac": "flowac-both-builds", "storal": "storal-typical-year"}
INPUT = {"flowacpc": "FLOWAC.HSD", "flowac": "FLOWAC.HSD", "storal": "STORAL.USE"}
MAX_BYTES = 64 << 20  # platform::InputFile::maxBytes
PAUSE = b"PRESS ENTER TO CONTINUE"


def prepare(case):
    return harness.make_working_folder("process-", copy_from=os.path.join(CASES, case))


def expected(case):
    folder = os.path.join(CASES, case, "expected")
    return {n: open(os.path.join(folder, n), "rb").read() for n in os.listdir(folder)}


def run(exe, work, shell_redirect="", stdin=None, limit=None):
    """Runs exe in work through sh, so that a redirection can close a stream; stderr is kept in
    work/../stderr of its own. Returns (status, stdout bytes, stderr text)."""
    err = work + ".stderr"
    answers = os.path.join(CASES, stdin) if stdin and not stdin.startswith("/") else stdin
    cmd = 'exec "$0" %s' % shell_redirect
    env = harness.environment()

    def pre():
        if limit:
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    with open(answers or os.devnull, "rb") as i, open(err, "wb") as e:
        p = subprocess.run(["sh", "-c", cmd, exe], cwd=work, stdin=i, stdout=subprocess.PIPE, stderr=e,
                           env=env, timeout=30, preexec_fn=pre)
    text = open(err, "rb").read().decode("latin-1")
    os.remove(err)
    return p.returncode, p.stdout, text


def outputs(work, case):
    inputs = set(os.listdir(os.path.join(CASES, case))) - harness.NOT_INPUTS
    return {n: open(os.path.join(work, n), "rb").read() for n in os.listdir(work) if n not in inputs}


def closed_streams(prog, exe, problems):
    case = SMALL[prog]
    want = expected(case)
    answers = os.path.join(case, "answers")
    for redirect in [">&-", "2>&-", ">&- 2>&-", "<&- >&- 2>&-"]:
        work = prepare(case)
        try:
            status, _, _ = run(exe, work, redirect, stdin=answers)
            got = outputs(work, case)
            files = {n: t for n, t in want.items() if n not in ("stdout", "status")}
            if redirect.startswith("<&-"):  # no answers: as a run with an empty console
                ref = prepare(case)
                try:
                    run(exe, ref, ">/dev/null 2>&1", stdin=None)
                    files = outputs(ref, case)
                finally:
                    shutil.rmtree(ref)
            elif status != int(want["status"]):
                problems.append("%s %s: status %d, not %s" % (prog, redirect, status, want["status"].strip()))
            if got != files:
                problems.append("%s %s: the files written are not the case's (console text in them?)" % (prog, redirect))
        finally:
            shutil.rmtree(work)


def refusals(prog, exe, limit, problems):
    """(what, set-up of the work folder, shell redirection, what the message must hold)."""
    name = INPUT[prog]
    case = SMALL[prog]

    def replace(make):
        def setup(work):
            os.remove(os.path.join(work, name))
            make(os.path.join(work, name))
        return setup

    def large(path):
        with open(path, "wb") as f:
            f.truncate(MAX_BYTES + 1)

    rows = [
        ("a FIFO", replace(os.mkfifo), "", name + ": is a pipe (FIFO), not a file", True),
        ("a device", replace(lambda p: os.symlink("/dev/zero", p)), "", name + ": is a device, not a file", True),
        ("a folder", replace(os.mkdir), "", name + ": is a folder, not a file", True),
        ("larger than the bound", replace(large), "", name + ": is %d bytes long" % (MAX_BYTES + 1), True),
        ("standard input a folder", None, "<.", "standard input: cannot be read: Is a directory", False),
        ("standard input a device", None, "</dev/zero", "standard input: a line longer than 4096", False),
        ("standard output a closed pipe", None, "| true", "standard output: cannot be written: Broken pipe", False),
    ]
    if limit:
        def big(path):  # below the bound, above the memory the run is given
            with open(path, "wb") as f:
                f.truncate(48 << 20)
        rows.append(("too little memory", replace(big), "", "out of memory", False))
    for what, setup, redirect, says, refused in rows:
        work = prepare(case)
        try:
            if setup:
                setup(work)
            if redirect == "| true":  # the reader has gone before the program writes
                cmd = ['sh', '-c', 'sleep 0.2; exec "$0" 2>"$1" </dev/null', exe, work + ".err"]
                r = subprocess.Popen(cmd, cwd=work, stdout=subprocess.PIPE)
                r.stdout.close()
                status = r.wait(timeout=30)
                err = open(work + ".err", "rb").read().decode("latin-1")
                os.remove(work + ".err")
                out = b""
            else:
                status, out, err = run(exe, work, redirect, stdin=os.path.join(case, "answers"),
                                       limit=(32 << 20) if what == "too little memory" else None)
            if status != 1 or says not in err:
                problems.append("%s %s: status %d, message %r (wanted %r)" % (prog, what, status, err, says))
            if PAUSE in out:
                problems.append("%s %s: paused" % (prog, what))
            if refused and outputs(work, case):
                problems.append("%s %s: files created: %s" % (prog, what, sorted(outputs(work, case))))
        except subprocess.TimeoutExpired:
            problems.append("%s %s: hangs" % (prog, what))
        finally:
            shutil.rmtree(work)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for prog in SMALL:
        ap.add_argument("--" + prog)
    ap.add_argument("--no-memory-limit", action="store_true")
    a = ap.parse_args()
    problems, programs = [], 0
    for prog in SMALL:
        exe = getattr(a, prog) and os.path.abspath(getattr(a, prog))
        if exe:
            programs += 1
            closed_streams(prog, exe, problems)
            refusals(prog, exe, not a.no_memory_limit, problems)
    for p in problems:
        print("FAIL " + p)
    print("%d programs, %d problems" % (programs, len(problems)))
    return 1 if problems or not programs else 0


if __name__ == "__main__":
    sys.exit(main())
