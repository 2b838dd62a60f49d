#!/usr/bin/env python3
"""A full disk and a read-only folder under Wine: the programs run in a small filesystem of
their own (a tmpfs of 1 MB), filled up to the last few KB or mounted read-only, so that the
system itself refuses the writes (as root, folder permissions would not).

    full_and_read_only.py RUN-DIR CASES-DIR

On the full disk each run must stop with status 1, name the file that could not be written
with the system's words for it ("No space left on device"), and leave every output ending on a
whole line (CR LF). In the read-only folder it must stop with status 1 naming the report that
cannot be made ("Permission denied", or Storal's own "FILE STORAL.RPT CANNOT BE CREATED"). Mounting needs root; where the mount is refused, that is
said and the status is 77 (skipped).
"""
import os
import shutil
import subprocess
import sys
import tempfile

RUNS = [("FLOWACPC", "flowacpc-day-227", ("FLOWAC.RPT", "FLOWAC.NAL")),
        ("FLOWAC", "flowac-both-builds", ("FLOWAC.RPT", "FLOWAC.NAL")),
        ("Storal", "storal-typical-year", ("STORAL.RPT", "CARRYOUT"))]


def copied(mount, case, read_only=True):
    for f in os.listdir(case):
        if f not in ("answers", "expected", "README", "README.md"):
            shutil.copy(os.path.join(case, f), mount)
    if read_only:
        subprocess.run(["mount", "-o", "remount,ro", mount], check=True)
    return mount


def run(mount, exe, case, outputs, room):
    copied(mount, case, read_only=False)
    free = os.statvfs(mount).f_bavail * os.statvfs(mount).f_frsize
    with open(os.path.join(mount, "filler"), "wb") as f:
        f.write(b"\0" * max(0, free - room))
    with open(os.path.join(case, "answers"), "rb") as answers:
        p = subprocess.run([exe], cwd=mount, stdin=answers, capture_output=True, timeout=120)
    problems = []
    said = (p.stdout + p.stderr).replace(b"\r\n", b"\n").decode("latin-1")
    if p.returncode != 1:
        problems.append(f"status {p.returncode}, expected 1")
    if not any(f"{o}: cannot be written: No space left on device" in said for o in outputs):
        problems.append(f"no message naming {' or '.join(outputs)} and the full disk: {said[-300:]!r}")
    for line in said.splitlines():
        if "cannot be written:" in line and not line.endswith("No space left on device"):
            problems.append(f"a full disk said otherwise: {line!r}")
    for o in outputs:
        path = os.path.join(mount, o)
        if os.path.exists(path):
            data = open(path, "rb").read()
            if data and not data.endswith(b"\r\n"):
                problems.append(f"{o} ends within a line")
            if data.count(b"\n") != data.count(b"\r\n"):
                problems.append(f"{o}: a line ends with LF alone")
    return problems


def read_only(mount, exe, case, outputs):
    with open(os.path.join(case, "answers"), "rb") as answers:
        p = subprocess.run([exe], cwd=mount, stdin=answers, capture_output=True, timeout=120)
    said = (p.stdout + p.stderr).replace(b"\r\n", b"\n").decode("latin-1")
    problems = [] if p.returncode == 1 else [f"status {p.returncode}, expected 1"]
    # The flow-accounting programs say the system's words; Storal has its own message for it.
    if (f"{outputs[0]}: cannot be created: Permission denied" not in said
            and f"FILE {outputs[0]} CANNOT BE CREATED" not in said):
        problems.append(f"no message naming {outputs[0]} and the read-only folder: {said[-300:]!r}")
    return problems


def mounted(try_run, *options):
    mount = tempfile.mkdtemp(prefix="small-disk-")
    m = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", mount], capture_output=True)
    if m.returncode != 0:
        os.rmdir(mount)
        print(f"cannot mount a small filesystem here ({m.stderr.decode().strip()}): not tried")
        sys.exit(77)
    try:
        return try_run(mount, *options)
    finally:
        subprocess.run(["umount", mount])
        os.rmdir(mount)


def main():
    run_dir, cases = (os.path.abspath(a) for a in sys.argv[1:3])
    failed = 0
    for prog, case, outputs in RUNS:
        exe, folder = os.path.join(run_dir, prog), os.path.join(cases, case)
        tries = [(f"{room} bytes left on the disk", lambda m, r=room: run(m, exe, folder, outputs, r))
                 for room in (2048, 8192)]
        tries.append(("a read-only folder", lambda m: read_only(copied(m, folder), exe, folder, outputs)))
        for what, try_run in tries:
            problems = mounted(try_run)
            print(("FAIL " if problems else "ok   ") + f"{prog}, {what}")
            for p in problems:
                print("  " + p)
            failed += bool(problems)
    sys.exit(1 if failed else 0)


main()
