#!/usr/bin/env python3
"""A fault at every system call: each program of a fault build (cmake -DFLOWAC_FAULTS=ON) is
run on small end-to-end cases once clean, counting its calls, and then once for every call k
of every kind and every fault that call can meet, the k-th call made to fail:

    faults.py [--flowacpc EXE] [--flowac EXE] [--storal EXE] [--cases NAME,...|all] [-j N]

open   EIO ENOSPC EINTR EROFS (a read-only folder) KILL
read   EIO EINTR KILL
write  EIO ENOSPC EINTR SHORT (half written) FULL (the disk fills up) STUCK (full, and no cut-
       back possible) KILL
lseek  EIO KILL;  ftruncate  EIO EINTR KILL;  close  EIO EINTR KILL
fsync  EIO ENOSPC EINTR KILL;  rename  EIO ENOSPC KILL
and EIO+ (every call but lseek): an error that persists, the k-th call and every later one of
its kind failing (the others pass: the next call goes on); and every allocation of the run
(operator new) failing in turn, which must stop the run with status 1 and "out of memory".

Every run must reach its fault (the fault build counts what fired) and leave every input as it
was. A run either succeeds with the clean run's outputs, standard output and status, or ends
with status 1 and a message on standard error naming a file of the run and what could not be
done with it, every file it wrote a byte prefix of the clean run's file ending on a whole line
(the results file on a whole day; STUCK: or the message says that it ends inside one) and
standard output a prefix of the clean run's, followed by the message where the run stopped
with one there. A run killed (KILL: SIGKILL right after the call) leaves byte prefixes of the
clean run's files, and a rerun after its outputs are removed writes the clean run's files.
Prints the calls of each clean run and the outcomes; exit status 1 when any run fails a check.
"""
import argparse
import collections
import concurrent.futures
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "scripts", "lib"))
import harness  # noqa: E402  (a run in a working folder of its own)
CASES = os.path.join(TOP, "tests", "cases")
SMALL = {"flowacpc": ["flowacpc-both-builds"], "flowac": ["flowac-both-builds"],
         "storal": ["storal-typical-year"]}
CALLS = ["open", "read", "write", "lseek", "ftruncate", "fsync", "rename", "close"]
# A fault ending in "+" persists: the k-th call and every later one of its kind fail.
FAULTS = {"open": ["EIO", "ENOSPC", "EINTR", "EROFS", "KILL", "EIO+"], "read": ["EIO", "EINTR", "KILL", "EIO+"],
          "write": ["EIO", "ENOSPC", "EINTR", "SHORT", "FULL", "STUCK", "KILL", "EIO+"],
          "lseek": ["EIO", "KILL"], "ftruncate": ["EIO", "EINTR", "KILL", "EIO+"],
          "fsync": ["EIO", "ENOSPC", "EINTR", "KILL", "EIO+"], "rename": ["EIO", "ENOSPC", "KILL", "EIO+"],
          "close": ["EIO", "EINTR", "KILL", "EIO+"]}
OPERATION = re.compile(r"cannot be (opened|created|read|read back|written|closed)")
TIMEOUT = 30


def inputs_of(case):
    folder = os.path.join(CASES, case)
    names = sorted(n for n in os.listdir(folder) if n not in harness.NOT_INPUTS)
    files = {n: open(os.path.join(folder, n), "rb").read() for n in names}
    answers = os.path.join(folder, "answers")
    typed = open(answers, "rb").read() if os.path.exists(answers) else b""
    return files, typed


def run(exe, files, typed, plan=(), keep=None):
    """One run in a fresh folder: (status, stdout, stderr, {file: bytes} of what it left, counts).
    `keep`: a folder to run in instead (its outputs are removed first)."""
    work = keep or harness.make_working_folder("faults-")
    try:
        for n in os.listdir(work):
            if n not in files:
                os.remove(os.path.join(work, n))
        for n, data in files.items():
            path = os.path.join(work, n)
            if not os.path.exists(path):
                open(path, "wb").write(data)
        counts = os.path.join(tempfile.gettempdir(), "faults-%d-%s.counts" % (os.getpid(), os.path.basename(work)))
        args = [exe] + ["--fault=" + p for p in plan] + ["--fault-counts=" + counts]
        env = harness.environment()
        p = subprocess.run(args, cwd=work, input=typed, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env=env, timeout=TIMEOUT)
        left = {n: open(os.path.join(work, n), "rb").read() for n in sorted(os.listdir(work))}
        got = {}
        if os.path.exists(counts):
            words = open(counts).read().split()
            got = {words[i]: int(words[i + 1]) for i in range(0, len(words), 2)}
            os.remove(counts)
        return p.returncode, p.stdout, p.stderr.decode("latin-1"), left, got
    finally:
        if keep is None:
            shutil.rmtree(work, ignore_errors=True)


def whole_day(clean, text):
    """The results file ends on a day: the next record of the clean file has another day's key."""
    if len(text) == len(clean):
        return True
    lines, rest = text.split(b"\n")[:-1], clean[len(text):].split(b"\n")
    return not lines or lines[-1][8:16] != rest[0][8:16]


def check(exe, files, typed, clean, call, k, fault, problems):
    """Runs one fault and appends what is wrong to `problems`; returns the outcome's name."""
    c_status, c_out, _, c_left, _ = clean
    what = "%s:%d+:%s" % (call, k, fault[:-1]) if fault.endswith("+") else "%s:%d:%s" % (call, k, fault)
    status, out, err, left, counts = run(exe, files, typed, [what])

    def bad(text):
        problems.append("%s: %s" % (what, text))

    if counts.get("fired", 0) < 1 and status != -signal.SIGKILL:
        bad("the fault was not reached")
    for n, data in files.items():
        if left.get(n) != data:
            bad("input %s changed" % n)
    outputs = {n: t for n, t in left.items() if n not in files}
    if status == -signal.SIGKILL:
        for n, t in outputs.items():
            if not c_left.get(n, b"").startswith(t):
                bad("killed: %s is not a prefix of the clean run's" % n)
        with harness.working_folder("faults-", files=left) as again:
            r = run(exe, files, typed, keep=again)
            if r[0] != c_status or r[3] != c_left:
                bad("the rerun after the kill differs from the clean run")
        return "killed, rerun clean"
    if status == c_status and out == c_out and left == c_left:
        return "same as clean"
    if status != 1:
        bad("status %d, outputs %s" % (status, "as clean" if left == c_left else "not as clean"))
        return "wrong"
    message = [l for l in err.splitlines() if OPERATION.search(l)]
    names = set(left) | set(c_left) | {"standard input", "standard output"}
    named = [l for l in message if any(n in l for n in names)]
    if call == "alloc":  # an allocation that fails: the run stops saying so
        named = [l for l in err.splitlines() if "out of memory" in l]
        if not named:
            bad("no message saying that memory ran out: %r" % err)
    elif not named:
        bad("no message naming a file and the operation: %r" % err)
    stuck = any("ends inside one" in l for l in named)
    for n, t in outputs.items():
        full = c_left.get(n)
        if full is None:
            bad("%s is not written by the clean run" % n)
        elif not full.startswith(t):
            bad("%s is not a prefix of the clean run's" % n)
        elif t and not t.endswith(b"\n") and not (stuck and fault == "STUCK"):
            bad("%s ends inside a line" % n)
        elif n == "FLOWAC.NAL" and not whole_day(full, t) and not (stuck and fault == "STUCK"):
            bad("%s ends inside a day" % n)
    shown = out
    for l in named:  # a stop message shown on the console as well
        i = shown.rfind(l.strip().encode("latin-1"))
        if i >= 0:
            shown = shown[:i].rstrip(b" ")
    if not c_out.startswith(shown):
        bad("standard output is not a prefix of the clean run's (and the message)")
    return "status 1, message saying the cut-back failed" if stuck else "status 1, message"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for prog in SMALL:
        ap.add_argument("--" + prog)
    ap.add_argument("--cases", help="case folders of tests/cases, by name, or all (default: a small one each)")
    ap.add_argument("-j", type=int, default=os.cpu_count() or 2)
    a = ap.parse_args()
    problems, outcomes, total = [], collections.Counter(), 0
    for prog in SMALL:
        exe = getattr(a, prog) and os.path.abspath(getattr(a, prog))
        if not exe:
            continue
        cases = SMALL[prog]
        if a.cases == "all":
            cases = sorted(c for c in os.listdir(CASES) if c.startswith(prog + "-"))
        elif a.cases:
            cases = [c for c in a.cases.split(",") if c.startswith(prog + "-")]
        for case in cases:
            files, typed = inputs_of(case)
            clean = run(exe, files, typed)
            counts = clean[4]
            if not counts:
                sys.exit("%s: no call counts: not a fault build (-DFLOWAC_FAULTS=ON)" % exe)
            print("%s %s: clean run status %d, calls: %s" % (prog, case, clean[0],
                  " ".join("%s %d" % (c, counts.get(c, 0)) for c in CALLS + ["alloc"])))
            plans = [(c, k, f) for c in CALLS for k in range(1, counts[c] + 1) for f in FAULTS[c]]
            # and every allocation of the run failing in turn (std::bad_alloc from operator new)
            plans += [("alloc", k, "ENOMEM") for k in range(1, counts.get("alloc", 0) + 1)]
            found = []
            with concurrent.futures.ThreadPoolExecutor(a.j) as pool:
                done = pool.map(lambda p: (p, check(exe, files, typed, clean, *p, found)), plans)
                here = collections.Counter(o for _, o in done)
            total += len(plans)
            outcomes.update(here)
            print("  %d runs: %s" % (len(plans), ", ".join("%d %s" % (n, o) for o, n in sorted(here.items()))))
            problems += ["%s %s %s" % (prog, case, p) for p in found]
    for p in problems:
        print("FAIL " + p)
    print("%d runs, each with one fault: %s; %d failed a check" %
          (total, ", ".join("%d %s" % (n, o) for o, n in sorted(outcomes.items())), len(problems)))
    return 1 if problems or total == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
