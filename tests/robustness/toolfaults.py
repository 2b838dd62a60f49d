#!/usr/bin/env python3
"""A fault at every system call of the operator's tools: each tool of a fault build (cmake
-DFLOWAC_FAULTS=ON) runs a small scene of the example season (the example's run 1 done, run 2
to be carried over, the year-end folder, an archive holding run 1) once clean, counting its calls
through the platform's seam, and then once for every call k of every kind and every fault that
call can meet (faults.py's list: errors that pass, errors that persist from the k-th call on,
short writes, a full disk, SIGKILL right after the call):

    toolfaults.py --bin BUILD [--tools NAME,...] [--sample N] [--known FILE] [-j N]

BUILD is the fault build's folder (the tools under tools/NAME/, the programs at its top).
--sample N tries one fault in N, drawn the same way each time (CI's short pass). Each run is held
to these checks, against the folder before the run (B) and after the clean run (C):
  - no file lost: every file of B that the clean run leaves alone is there, byte for byte;
  - no half-written output: every file the clean run changes or makes is as in B or as in C
    (absent where B has none), whole; the archive is compared by what `list` and `show` of the
    normal build print of it (apart from when and from where a run was added), so that a
    damaged archive read as good, or a run half added, is found;
  - no success reported on a failure: status 0 only with C's files and C's standard output;
    any other status with a message on standard error;
  - after a kill, the files and the archive as the clean run left them (the kill came after the
    tool's work), or the same command run again (without cleaning up) ends as the clean run.
Exit status 1 when any run fails a check; the failures are listed by tool, fault and check.
--known FILE names checks that a tool is known to fail still (lines "TOOL CHECK", CHECK one of
lost, half-written, mixed, left, rerun, success, message, reached): those are listed and
counted apart, and do not fail the sweep.
"""
import argparse
import collections
import concurrent.futures
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "scripts", "lib"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from faults import CALLS, FAULTS  # noqa: E402
EX = os.path.join(TOP, "examples")
TIMEOUT = 60

# Each tool's scene: its arguments, run in a copy of the scene's folder.
SCENES = {
    "flowac-carry": ["--replace", "run1/FLOWAC.NAL", "run2"],
    "storal-use": ["--accounts", "storal/accounts.IND", "--day", "2025-07-19", "run1/FLOWAC.NAL", "storal"],
    "flowac-view": ["--control", "run1/FLOWAC.IND", "--diversions", "run1/FLOWAC.DPL", "run1/FLOWAC.NAL", "view"],
    "flowac-diff": ["run1", "run1b"],
    "flowac-archive": ["add", "seasons.db", "run1b", "--status", "0", "--note", "rerun"],
    "flowac-archive-export": ["export", "seasons.db", "1", "--files", "again"],
    "flowac-run": None,  # its reads go through std::ifstream, its moves through std::rename: no call of its own meets the seam
    "flowac-import": None,  # set below when the scene has readings
}


def exe_of(build, tool):
    name = "flowac-archive" if tool.startswith("flowac-archive") else tool
    return os.path.join(build, "tools", name, name)


def make_scene(build, normal):
    """The scene's folder: run 1 of the example season done, run 2 to be carried over, the
    year-end folder, run 1 again with one daily flow changed (run1b), an archive of run 1, and
    a run folder for the morning's run."""
    scene = tempfile.mkdtemp(prefix="toolfaults-scene-")
    env = harness.environment()

    def folder(name, *parts):
        d = os.path.join(scene, name)
        os.makedirs(d)
        for part in parts:
            harness.copy_inputs(os.path.join(EX, part), d)
        return d

    run1 = folder("run1", "basin", "run1")
    subprocess.run([os.path.join(normal, "FLOWACPC")], cwd=run1, input=b"Y\nY\nY\n\n", env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    open(os.path.join(run1, "answers"), "wb").write(b"Y\nY\nY\n\n")
    folder("run2", "basin", "run2")
    folder("storal", "storal")
    b = folder("run1b", "basin", "run1")
    hsf = open(os.path.join(b, "FLOWAC.HSF"), "rb").read().split(b"\n")
    line = bytearray(hsf[1])
    line[-3:] = b"%3d" % ((int(line[-3:]) + 7) % 1000 if line[-3:].strip().isdigit() else 7)
    hsf[1] = bytes(line)
    open(os.path.join(b, "FLOWAC.HSF"), "wb").write(b"\n".join(hsf))
    subprocess.run([os.path.join(normal, "FLOWACPC")], cwd=b, input=b"Y\nY\nY\n\n", env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    open(os.path.join(b, "answers"), "wb").write(b"Y\nY\nY\n\n")
    subprocess.run([os.path.join(normal, "tools", "flowac-archive", "flowac-archive"), "add", "seasons.db", "run1",
                    "--status", "0"], cwd=scene, env=env, check=True, stdout=subprocess.DEVNULL)
    folder("morning", "basin", "run1")
    open(os.path.join(scene, "answers"), "wb").write(b"Y\nY\nY\n\n")
    return scene


def snapshot(root):
    """{relative path: bytes} of every file under root (the archive: what the normal build shows of it)."""
    out = {}
    for dirpath, dirs, files in os.walk(root):
        dirs.sort()
        for n in sorted(files):
            p = os.path.join(dirpath, n)
            out[os.path.relpath(p, root)] = open(p, "rb").read() if os.path.isfile(p) else b"<not a file>"
    return out


def archive_view(normal, work):
    """What `list` and `show 1`/`show 2` print of the archive (None: there is none)."""
    db = os.path.join(work, "seasons.db")
    if not os.path.exists(db):
        return None
    exe = os.path.join(normal, "tools", "flowac-archive", "flowac-archive")
    env = harness.environment()
    text = b""
    for args in (["list", db], ["show", db, "1"], ["show", db, "2"]):
        p = subprocess.run([exe] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, timeout=TIMEOUT)
        # when and from where it was added differ from run to run
        text += b"%d\n" % p.returncode + b"".join(l for l in p.stdout.splitlines(True) if not l.startswith(b"added "))
    return text


def state(normal, work):
    files = {n: t for n, t in snapshot(work).items() if not n.startswith("seasons.db")}
    return files, archive_view(normal, work)


def run(exe, args, work, plan=(), path=""):
    counts = os.path.join(tempfile.gettempdir(), "toolfaults-%d-%s.counts" % (os.getpid(), os.path.basename(work)))
    env = harness.environment(PATH=path + os.pathsep + os.environ.get("PATH", ""))
    p = subprocess.run([exe] + ["--fault=" + x for x in plan] + ["--fault-counts=" + counts] + args, cwd=work,
                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                       timeout=TIMEOUT)
    got = {}
    if os.path.exists(counts):
        words = open(counts).read().split()
        got = {words[i]: int(words[i + 1]) for i in range(0, len(words), 2)}
        os.remove(counts)
    return p.returncode, p.stdout, p.stderr.decode("utf-8", "replace"), got


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", required=True, help="the fault build's folder")
    ap.add_argument("--normal", help="a normal build's folder (the scene's runs, the archive's view); default --bin")
    ap.add_argument("--tools", help="tools by name (default: every one with a scene)")
    ap.add_argument("--sample", type=int, default=1)
    ap.add_argument("--known", help="checks known to fail still, a line \"TOOL CHECK\" each")
    ap.add_argument("-j", type=int, default=min(4, os.cpu_count() or 2))
    a = ap.parse_args()
    build = os.path.abspath(a.bin)
    normal = os.path.abspath(a.normal or a.bin)
    tools = a.tools.split(",") if a.tools else [t for t, s in SCENES.items() if s]
    scene = make_scene(build, normal)
    problems, outcomes, total = [], collections.Counter(), 0
    try:
        for tool in tools:
            args, exe = SCENES[tool], exe_of(build, tool)
            before = state(normal, scene)
            with harness.working_folder("toolfaults-") as work:
                shutil.rmtree(work)
                shutil.copytree(scene, work, symlinks=True)
                c_status, c_out, c_err, counts = run(exe, args, work, path=build)
                clean = state(normal, work)
            if not counts:
                sys.exit("%s: no call counts: not a fault build (-DFLOWAC_FAULTS=ON)" % exe)
            print("%s: clean run status %d, calls: %s" % (tool, c_status, " ".join("%s %d" % (c, counts.get(c, 0))
                                                                                 for c in CALLS)))
            plans = [(c, k, f) for c in CALLS for k in range(1, counts.get(c, 0) + 1) for f in FAULTS[c]]
            if a.sample > 1:  # a fixed draw of one in N, of every call and every kind of fault alike
                random.Random(len(plans)).shuffle(plans)
                plans = sorted(plans[:max(1, len(plans) // a.sample)])
            found = []

            def check(plan):
                call, k, fault = plan
                what = "%s:%d+:%s" % (call, k, fault[:-1]) if fault.endswith("+") else "%s:%d:%s" % (call, k, fault)

                held_back = []  # a kill's leftovers of placing: a fault only if the rerun does not clear them

                def bad(kind, text):
                    if fault == "KILL" and kind == "left" and (".placing-" in text or ".new-" in text):
                        held_back.append(text)
                        return
                    found.append((tool, kind, "%s %s: %s" % (tool, what, text)))
                with harness.working_folder("toolfaults-") as work:
                    shutil.rmtree(work)
                    shutil.copytree(scene, work, symlinks=True)
                    status, out, err, got = run(exe, args, work, [what], path=build)
                    if got.get("fired", 0) < 1 and status != -signal.SIGKILL:
                        bad("reached", "the fault was not reached")
                    files, db = state(normal, work)
                    outcome = held(files, db, before, clean, bad)
                    if outcome == "mixed" and status != -signal.SIGKILL:
                        bad("mixed", "status %d with some outputs in place and others as before" % status)
                    if status == -signal.SIGKILL and (files, db) == clean:
                        return "killed after its work was done"  # (an add committed: a rerun is refused as a repeat)
                    if status == -signal.SIGKILL:
                        r = run(exe, args, work, path=build)
                        if (r[0], state(normal, work)) != (c_status, clean):
                            bad("rerun", "the rerun after the kill does not end as the clean run (status %d): %s" %
                                (r[0], r[2].strip()[:200]))
                        return "killed"
                    if status == c_status and (files, db) == clean and out == c_out:
                        return "same as clean"
                    if status == 0 or status == c_status and c_status != 1 and (files, db) == clean:
                        bad("success", "status %d reported with %s" % (status, outcome))
                    elif not err.strip():
                        bad("message", "status %d without a message" % status)
                    return "failed, %s" % outcome

            with concurrent.futures.ThreadPoolExecutor(a.j) as pool:
                here = collections.Counter(pool.map(check, plans))
            total += len(plans)
            outcomes.update(here)
            print("  %d runs: %s" % (len(plans), ", ".join("%d %s" % (n, o) for o, n in sorted(here.items()))))
            problems += found
    finally:
        shutil.rmtree(scene, ignore_errors=True)
    known = set()
    if a.known:
        known = {tuple(l.split()[:2]) for l in open(a.known) if l.strip() and not l.startswith("#")}
    failed = [p for p in problems if (p[0], p[1]) not in known]
    for tool, kind, p in sorted(problems):
        print("%s %s" % ("KNOWN" if (tool, kind) in known else "FAIL", p))
    by_kind = collections.Counter("%s %s" % (t, k) for t, k, _ in problems)
    print("%d runs, each with one fault: %s; %d failed a check%s" %
          (total, ", ".join("%d %s" % (n, o) for o, n in sorted(outcomes.items())), len(failed),
           "" if len(failed) == len(problems) else ", %d known (%s)" % (
               len(problems) - len(failed), ", ".join("%s %d" % kv for kv in sorted(by_kind.items())
                                                      if tuple(kv[0].split()) in known))))
    return 1 if failed or total == 0 else 0


def held(files, db, before, clean, bad):  # bad(kind, text)
    """Checks the files and the archive against B and C; returns "as before", "as clean" or "mixed"."""
    b_files, b_db = before
    c_files, c_db = clean
    kinds = set()
    for n in sorted(set(b_files) | set(c_files) | set(files)):
        was, now, whole = b_files.get(n), files.get(n), c_files.get(n)
        if was is not None and was == whole:
            if now != was:
                bad("lost", "%s %s" % (n, "lost" if now is None else "changed"))
        elif now == was:
            kinds.add("before")
        elif now == whole:
            kinds.add("clean")
        elif whole is None:
            bad("left", "%s left, which the clean run does not leave" % n)
        else:
            bad("half-written", "%s half-written (%d of %d bytes)" % (n, len(now or b""), len(whole)))
    if db != b_db and db != c_db:
        bad("half-written", "the archive is neither as before nor as the clean run left it")
    elif db != c_db or db != b_db:
        kinds.add("before" if db == b_db else "clean")
    return "as clean" if kinds == {"clean"} else "as before" if kinds <= {"before"} else "mixed"


if __name__ == "__main__":
    sys.exit(main())
