#!/usr/bin/env python3
"""A full disk under Wine: the programs run in a small filesystem of their own (a tmpfs of
1 MB, filled up to the last few KB), so that the system itself refuses a write.

    full_disk.py RUN-DIR CASES-DIR

Each run must stop with status 1, name the file that could not be written with the system's
words for it ("No space left on device"), and leave every output ending on a whole line (CR LF).
Mounting needs root; where the mount is refused, that is said and the status is 77 (skipped).
"""
import os
import shutil
import subprocess
import sys
import tempfile

RUNS = [("FLOWACPC", "flowacpc-day-227", ("FLOWAC.RPT", "FLOWAC.NAL")),
        ("FLOWAC", "flowac-both-builds", ("FLOWAC.RPT", "FLOWAC.NAL")),
        ("Storal", "storal-typical-year", ("STORAL.RPT", "CARRYOUT"))]


def run(mount, exe, case, outputs, room):
    for f in os.listdir(case):
        if f not in ("answers", "expected", "README", "README.md"):
            shutil.copy(os.path.join(case, f), mount)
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


def main():
    run_dir, cases = (os.path.abspath(a) for a in sys.argv[1:3])
    failed = 0
    for prog, case, outputs in RUNS:
        for room in (2048, 8192):
            mount = tempfile.mkdtemp(prefix="full-disk-")
            m = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", mount], capture_output=True)
            if m.returncode != 0:
                os.rmdir(mount)
                print(f"cannot mount a small filesystem here ({m.stderr.decode().strip()}): the full disk is not tried")
                sys.exit(77)
            try:
                problems = run(mount, os.path.join(run_dir, prog), os.path.join(cases, case), outputs, room)
            finally:
                subprocess.run(["umount", mount])
                os.rmdir(mount)
            print(("FAIL " if problems else "ok   ") + f"{prog}, {room} bytes left on the disk")
            for p in problems:
                print("  " + p)
            failed += bool(problems)
    sys.exit(1 if failed else 0)


main()
