#!/usr/bin/env python3
"""flowac-run on run folders of the example season: a folder the check refuses is left as it
was (but for an earlier run's outputs, moved aside) and the program is not run; an earlier
run's outputs are moved byte for byte into a new dated folder, never onto one that is there;
a good folder ends as the program alone leaves it, with the run in the archive; a run that
stops is in the archive with its status and message, and its outputs are moved aside."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

p = argparse.ArgumentParser()
p.add_argument("--run", required=True)
p.add_argument("--flowacpc", required=True)
p.add_argument("--flowac", required=True)
p.add_argument("--archive", default="")
p.add_argument("--examples", required=True)
a = p.parse_args()
for k in ("run", "flowacpc", "flowac", "archive", "examples"):
    if getattr(a, k):
        setattr(a, k, os.path.abspath(getattr(a, k)))

failures = []


def expect(what, ok, detail=""):
    if not ok:
        failures.append(what + (": " + detail if detail else ""))


def files(folder):
    """Every file under `folder` by its relative name, with its bytes."""
    out = {}
    for root, _, names in os.walk(folder):
        for n in names:
            path = os.path.join(root, n)
            with open(path, "rb") as f:
                out[os.path.relpath(path, folder)] = f.read()
    return out


def run_folder(parent, name, run="run1"):
    d = os.path.join(parent, name)
    os.makedirs(d)
    for src in (os.path.join(a.examples, "basin"), os.path.join(a.examples, run)):
        for n in os.listdir(src):
            shutil.copy(os.path.join(src, n), d)
    return d


def bin_with(parent, program_text=None):
    """A bin/ with flowac-run, and FLOWACPC beside it (the real one, or a script) and FLOWAC."""
    b = os.path.join(parent, "bin")
    os.makedirs(b)
    shutil.copy(a.run, b)
    target = os.path.join(b, "FLOWACPC")
    if program_text is None:
        os.symlink(os.path.abspath(a.flowacpc), target)
    else:
        with open(target, "w") as f:
            f.write(program_text)
        os.chmod(target, 0o755)
    os.symlink(os.path.abspath(a.flowac), os.path.join(b, "FLOWAC"))
    return os.path.join(b, "flowac-run")


def flowac_run(exe, *args):
    return subprocess.run([exe, *args], capture_output=True, text=True, env={**os.environ, "PATH": "/usr/bin:/bin"})


def aside(parent, name):
    return sorted(n for n in os.listdir(parent) if n.startswith(name + ".stopped-"))


with tempfile.TemporaryDirectory() as tmp:
    answers = os.path.join(tmp, "answers")
    with open(answers, "w") as f:
        f.write("Y\nY\nY\n\n")
    leftovers = {"FLOWAC.RPT": b"1 the report of a run that stopped\r\n", "FLOWAC.NAL": b"", "FLOWAC.R03": b"x\n"}

    # 0. Answers that are a folder are no answers: refused before anything is moved or run.
    t = os.path.join(tmp, "answers-folder")
    exe = bin_with(t)
    d = run_folder(t, "run1")
    before = files(d)
    r = flowac_run(exe, d, "--answers", t)
    expect("answers a folder: exit status 2", r.returncode == 2, r.stdout + r.stderr)
    expect("answers a folder: said", "not a file (a folder" in r.stderr, r.stderr)
    expect("answers a folder: the folder as it was", files(d) == before and not aside(t, "run1"), str(sorted(files(d))))

    # 1. Refused by the check: no rights file. The earlier run's outputs are moved aside, the
    # rest is as it was, and nothing is run.
    t = os.path.join(tmp, "refused")
    exe = bin_with(t)
    d = run_folder(t, "run1")
    os.remove(os.path.join(d, "FLOWAC.RTS"))
    for n, b in leftovers.items():
        with open(os.path.join(d, n), "wb") as f:
            f.write(b)
    before = files(d)
    r = flowac_run(exe, d, "--answers", answers)
    expect("refused: exit status 1", r.returncode == 1, r.stdout + r.stderr)
    expect("refused: the check's finding shown", "FLOWAC.RTS" in r.stdout + r.stderr, r.stdout)
    moved = aside(t, "run1")
    expect("refused: one folder put aside", len(moved) == 1, str(moved))
    inputs = {n: b for n, b in before.items() if n not in leftovers}
    expect("refused: the folder as it was but for the leftovers", files(d) == inputs, str(sorted(files(d))))
    if moved:
        expect("refused: the leftovers byte for byte", files(os.path.join(t, moved[0])) == leftovers)

    # 2. A stopped run's outputs, and the dated folder's name taken: they go to a new name,
    # and the run goes on. The folder ends as the program alone leaves it.
    t = os.path.join(tmp, "leftovers")
    exe = bin_with(t)
    d = run_folder(t, "run1")
    for n, b in leftovers.items():
        with open(os.path.join(d, n), "wb") as f:
            f.write(b)
    taken = []
    window = 30  # (a slow build may start its move some seconds after the names were taken)
    for s in range(0, window):  # the names of the next seconds, each holding a file of its own
        name = os.path.join(t, "run1.stopped-" + time.strftime("%Y-%m-%dT%H%M%S", time.localtime(time.time() + s)))
        os.makedirs(name, exist_ok=True)
        with open(os.path.join(name, "FLOWAC.RPT"), "wb") as f:
            f.write(b"kept\n")
        taken.append(name)
    r = flowac_run(exe, d, "--answers", answers)
    expect("leftovers: exit status 0", r.returncode == 0, r.stdout + r.stderr)
    for name in taken:
        expect("leftovers: a folder there is not written into", files(name) == {"FLOWAC.RPT": b"kept\n"}, name)
    fresh = [n for n in aside(t, "run1") if os.path.join(t, n) not in taken]
    # A name of the window taken: the next free one, NAME-2; a run that came after the window
    # finds its own second's name free.
    late = time.strftime("%Y-%m-%dT%H%M%S", time.localtime(time.time() - 1)) > os.path.basename(taken[-1])[-17:]
    expect("leftovers: one new folder", len(fresh) == 1 and (fresh[0].endswith("-2") or late), str(fresh))
    if fresh:
        expect("leftovers: moved byte for byte", files(os.path.join(t, fresh[0])) == leftovers)
    # The same folder run by the program alone.
    alone = run_folder(os.path.join(tmp, "alone"), "run1")
    with open(answers, "rb") as f:
        subprocess.run([a.flowacpc], cwd=alone, stdin=f, capture_output=True)
    expect("leftovers: the folder as the program leaves it", files(d) == files(alone),
           str(sorted(set(files(d)) ^ set(files(alone)))))
    expect("leftovers: the run summary shown", "FLOWACPC:" in r.stderr, r.stderr)

    # With --legacy: FLOWAC on the legacy build's folder, as FLOWAC alone leaves it.
    t = os.path.join(tmp, "legacy")
    exe = bin_with(t)
    d = run_folder(t, "run1")
    legacy = os.path.join(a.examples, "legacy", "run1")
    for n in os.listdir(legacy):
        shutil.copy(os.path.join(legacy, n), d)
    alone_legacy = os.path.join(tmp, "legacy-alone")
    shutil.copytree(d, alone_legacy)
    legacy_answers = os.path.join(tmp, "legacy.answers")
    with open(legacy_answers, "w") as f:
        f.write("Y\nY\nY\n")
    r = flowac_run(exe, "--legacy", d, "--answers", legacy_answers)
    expect("legacy: exit status 0", r.returncode == 0, r.stdout + r.stderr)
    with open(legacy_answers, "rb") as f:
        subprocess.run([a.flowac], cwd=alone_legacy, stdin=f, capture_output=True)
    expect("legacy: the folder as FLOWAC leaves it", files(d) == files(alone_legacy),
           str(sorted(set(files(d)) ^ set(files(alone_legacy)))))
    expect("legacy: FLOWAC's summary", "FLOWAC:" in r.stderr, r.stderr)

    if a.archive:
        # 3. A good folder with the archive: what the program leaves, and the run archived.
        t = os.path.join(tmp, "archived")
        exe = bin_with(t)
        d = run_folder(t, "run1")
        db = os.path.join(t, "season.db")
        r = flowac_run(exe, d, "--answers", answers, "--archive", db)
        expect("archived: exit status 0", r.returncode == 0, r.stdout + r.stderr)
        expect("archived: the folder as the program leaves it", files(d) == files(alone))
        shown = subprocess.run([a.archive, "show", db, "1"], capture_output=True, text=True).stdout
        expect("archived: exit status 0 kept", "exit status  0" in shown and "stopped" not in shown, shown)
        expect("archived: its days", "(153 days)" in shown or "days)" in shown, shown)

        # 4. A run that stops (a stand-in program that stops as the programs do): in the archive
        # with its status and message, its outputs moved aside, the folder ready.
        t = os.path.join(tmp, "stopped")
        exe = bin_with(t, "#!/bin/sh\nprintf '1 DAY 1\\n FILE FLOWAC.HSF WRONG DATE FOR DAY 9\\n' > FLOWAC.RPT\n"
                          ": > FLOWAC.NAL\n"
                          "echo ' WRONG DATE FOR DAY 9' >&2\necho 'FLOWACPC: stopped on day 9' >&2\nexit 1\n")
        d = run_folder(t, "run1")
        before = files(d)
        r = flowac_run(exe, d, "--answers", answers, "--archive", db)
        expect("stopped: exit status 1", r.returncode == 1, r.stdout + r.stderr)
        expect("stopped: the folder ready for the next try", files(d) == before, str(sorted(files(d))))
        moved = aside(t, "run1")
        expect("stopped: its outputs moved aside", len(moved) == 1 and
               sorted(files(os.path.join(t, moved[0]))) == ["FLOWAC.NAL", "FLOWAC.RPT"], str(moved))
        shown = subprocess.run([a.archive, "show", db, "2"], capture_output=True, text=True).stdout
        expect("stopped: in the archive with its status", "exit status  1" in shown, shown)
        expect("stopped: and its message", "stopped      WRONG DATE FOR DAY 9" in shown, shown)
        listed = subprocess.run([a.archive, "list", db], capture_output=True, text=True).stdout
        expect("stopped: listed as stopped", "1 stopped" in listed, listed)
        expect("stopped: the files' roles", "FLOWAC.HSF" in shown, shown)

for f in failures:
    print("FAIL", f)
print(f"flowac-run: {len(failures)} failure(s)")
sys.exit(1 if failures else 0)
