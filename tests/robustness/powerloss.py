#!/usr/bin/env python3
"""A power loss at every point of a run: each program of a fault build (cmake -DFLOWAC_FAULTS=ON)
is run once, undisturbed, on an end-to-end case (or a capacity case) with --power-log, which
keeps a journal of every change the run made on the disk: each file created, each write, cut,
rename and new folder, each fsync of a file or a folder (platform/Faults.h). From the journal
the disk is rebuilt as a power loss after each of its entries would leave it, in three ways of
dropping what was not yet flushed:

  strict     every write and every name not yet flushed is lost: a file's bytes are those of
             its last fsync, a folder's names those of its folder's last fsync;
  names      the names are kept as the run left them, the bytes only as flushed (a file renamed
             or created whose data never reached the disk: the case of a file system that
             writes its journal of names before the data);
  data       the bytes are kept as written, the names only as flushed.

(Everything kept, bytes and names, is the state a kill leaves: faults.py tries that.)

"Whole" is checked against the undisturbed run itself: the folder it left once it had ended
(the same bytes as a run of the normal build; the end-to-end and capacity snapshots check
those). At every point and in every way:
  - every input is there, byte for byte as before the run;
  - every other file is one the undisturbed run left, and a byte prefix of it (the state a kill
    at that moment could leave: the programs write their outputs in place, and their next run
    refuses to start on an output that exists);
  - where the bytes are those flushed (strict, names), every output is empty or whole: no
    output is flushed part-way, so the disk never holds a cut results file that ends on a
    whole day, which a tool reading it would take for a shorter run;
  - after the last entry, when the run has reported its end, the folder is the undisturbed
    run's, whole, in every way.

    powerloss.py [--flowacpc EXE] [--flowac EXE] [--storal EXE] [--cases NAME,...|all]
                 [--capacity] [-j N]

Prints per case the journal's entries (the points tried), the syncs, and how many points left
the outputs whole, none, or in part; exit status 1 when any point fails a check.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "scripts", "lib"))
import harness  # noqa: E402
CASES = os.path.join(TOP, "tests", "cases")
SMALL = {"flowacpc": ["flowacpc-both-builds"], "flowac": ["flowac-both-builds"], "storal": ["storal-typical-year"]}
CAPACITY = {"flowacpc": ("current", "run"), "flowac": ("legacy", "run"), "storal": ("current", "storal")}
WAYS = ("strict", "names", "data")


def read_journal(path):
    """The journal's entries: (op, fields..., data for a write)."""
    entries = []
    with open(path, "rb") as f:
        raw = f.read()
    at = 0
    while at < len(raw):
        end = raw.index(b"\n", at)
        fields = raw[at:end].decode("utf-8", "surrogateescape").split("\t")
        at = end + 1
        if fields[0] == "write":
            n = int(fields[3])
            fields.append(raw[at:at + n])
            at += n
        entries.append(fields)
    return entries


class Disk:
    """The files and names of a tree as the run changed them, and as flushed."""

    def __init__(self, root):
        self.root = root
        self.data = {}      # inode: bytearray, as written
        self.synced = {}    # inode: bytes, as of the last fsync
        self.names = {}     # path: inode (a folder: None), as the run left them
        self.flushed = {}   # path: inode, as of the last fsync of each one's folder
        self.next = 0
        for dirpath, dirs, files in os.walk(root):
            for d in dirs:
                p = os.path.join(dirpath, d)
                self.names[p] = self.flushed[p] = None
            for n in files:
                p = os.path.join(dirpath, n)
                ino = self.new(open(p, "rb").read())
                self.names[p] = self.flushed[p] = ino

    def new(self, content=b""):
        self.next += 1
        self.data[self.next] = bytearray(content)
        self.synced[self.next] = bytes(content)
        return self.next

    def apply(self, e):
        op = e[0]
        if op == "create":
            self.names[os.path.normpath(e[1])] = self.new()
        elif op == "mkdir":
            self.names[os.path.normpath(e[1])] = None
        elif op == "write":
            d = self.data[self.names[os.path.normpath(e[1])]]
            at, n = int(e[2]), e[4]
            if len(d) < at:
                d.extend(b"\0" * (at - len(d)))
            d[at:at + len(n)] = n
        elif op == "truncate":
            d = self.data[self.names[os.path.normpath(e[1])]]
            n = int(e[2])
            del d[n:]
            d.extend(b"\0" * (n - len(d)))
        elif op == "sync":
            ino = self.names[os.path.normpath(e[1])]
            self.synced[ino] = bytes(self.data[ino])
        elif op == "syncdir":
            folder = os.path.normpath(e[1])
            for p in [p for p in self.flushed if os.path.dirname(p) == folder]:
                del self.flushed[p]
            for p, ino in self.names.items():
                if os.path.dirname(p) == folder:
                    self.flushed[p] = ino
        elif op == "link":
            self.names[os.path.normpath(e[2])] = self.names[os.path.normpath(e[1])]
        elif op == "unlink":
            del self.names[os.path.normpath(e[1])]
        elif op == "rename":
            a, b = os.path.normpath(e[1]), os.path.normpath(e[2])
            moved = {p: i for p, i in self.names.items() if p == a or p.startswith(a + os.sep)}
            for p, i in moved.items():
                del self.names[p]
                self.names[b + p[len(a):]] = i
        else:
            raise ValueError("unknown journal entry %r" % op)

    def image(self, way):
        """{path relative to the root: bytes} of the files a power loss now leaves."""
        names = self.names if way == "names" else self.flushed
        content = self.data if way == "data" else self.synced
        out = {}
        for p, ino in names.items():
            if ino is None or not p.startswith(self.root + os.sep):
                continue
            folder = os.path.dirname(p)  # a file inside a folder that is not there is lost too
            while folder != self.root and folder in names:
                folder = os.path.dirname(folder)
            if folder == self.root:
                out[os.path.relpath(p, self.root)] = bytes(content[ino])
        return out


def run_logged(exe, source, typed):
    """The undisturbed run of `exe` on a copy of `source`: (inputs, outputs it left, journal, status)."""
    work = harness.make_working_folder("powerloss-", copy_from=source)
    try:
        inputs = {n: open(os.path.join(work, n), "rb").read() for n in os.listdir(work)}
        disk = Disk(os.path.realpath(work))
        journal = os.path.join(tempfile.gettempdir(), "powerloss-%d-%s.log" % (os.getpid(), os.path.basename(work)))
        p = subprocess.run([exe, "--power-log=" + journal], cwd=work, input=typed, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=harness.environment(), timeout=600)
        left = {n: open(os.path.join(work, n), "rb").read() for n in os.listdir(work)}
        entries = read_journal(journal)
        os.remove(journal)
        return inputs, left, entries, disk, p.returncode
    finally:
        shutil.rmtree(work, ignore_errors=True)


def sweep(exe, source, typed):
    """Every point of one run, in every way: (lines of figures, problems)."""
    inputs, left, entries, disk, status = run_logged(exe, source, typed)
    outputs = {n: t for n, t in left.items() if n not in inputs}
    problems, kinds = [], {w: {"whole": 0, "none": 0, "part": 0} for w in WAYS}
    last = {w: None for w in WAYS}
    checked = {w: None for w in WAYS}

    def check(point, way, image):
        def bad(text):
            problems.append("point %d of %d (%s): %s" % (point, len(entries), way, text))
        for n, t in inputs.items():
            if image.get(n) != t:
                bad("input %s %s" % (n, "lost" if n not in image else "changed"))
        mine = {n: t for n, t in image.items() if n not in inputs}
        for n, t in mine.items():
            full = outputs.get(n)
            if full is None:
                bad("%s is not a file the undisturbed run left" % n)
            elif not full.startswith(t):
                bad("%s is not a prefix of the undisturbed run's" % n)
            elif way != "data" and t and t != full:
                bad("%s is flushed part-way (%d of %d bytes)" % (n, len(t), len(full)))
        if mine == outputs:
            return "whole"
        return "none" if not any(mine.values()) else "part"

    for point in range(len(entries) + 1):
        if point > 0:
            disk.apply(entries[point - 1])
        for way in WAYS:
            # The image only changes with a sync (strict), a name (names) or a byte (data):
            # an image checked already is counted again without rebuilding it.
            e = entries[point - 1] if point > 0 else None
            changes = e is None or e[0] in ("sync", "syncdir") or (way == "names" and e[0] in ("create", "rename", "mkdir", "link", "unlink")) \
                or (way == "data" and e[0] in ("write", "truncate"))
            if changes or checked[way] is None:
                checked[way] = check(point, way, disk.image(way))
            kinds[way][checked[way]] += 1
            last[way] = checked[way]
    for way in WAYS:
        if last[way] != "whole":
            problems.append("end of the run (%s): the outputs are not on the disk whole (%s)" % (way, last[way]))
    syncs = sum(1 for e in entries if e[0] in ("sync", "syncdir"))
    lines = ["status %d, %d outputs (%d bytes), %d journal entries (%d syncs): %d points x 3 ways" %
             (status, len(outputs), sum(map(len, outputs.values())), len(entries), syncs, len(entries) + 1)]
    lines += ["  %-6s whole %d, none %d, in part %d" % (w, kinds[w]["whole"], kinds[w]["none"], kinds[w]["part"])
              for w in WAYS]
    return lines, problems


def capacity_folder(kind, sub, into):
    """A capacity case of make-example-basin.py, with Storal's use records (as bench/run makes them)."""
    subprocess.run([sys.executable, os.path.join(TOP, "scripts", "make-example-basin.py"), "--capacity", kind,
                    "--out", into], check=True, stdout=subprocess.DEVNULL)
    folder = os.path.join(into, sub)
    if sub == "storal":
        with open(os.path.join(folder, "STORAL.SPA")) as spa, open(os.path.join(folder, "STORAL.USE"), "w") as use:
            for line in spa:
                number = int(line[:8])
                if number == 0:
                    break
                use.write("%8d%8s%10.0f\n" % (number, "", float(number % 2900)))
    return folder


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for prog in SMALL:
        ap.add_argument("--" + prog)
    ap.add_argument("--cases", help="case folders of tests/cases, by name, or all (default: a small one each)")
    ap.add_argument("--capacity", action="store_true", help="the capacity cases instead")
    ap.add_argument("-j", type=int, default=min(4, os.cpu_count() or 2))
    a = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="powerloss-cases-")
    jobs = []
    try:
        for prog in SMALL:
            exe = getattr(a, prog) and os.path.abspath(getattr(a, prog))
            if not exe:
                continue
            if a.capacity:
                kind, sub = CAPACITY[prog]
                folder = os.path.join(tmp, prog)
                jobs.append((prog, "capacity", exe, capacity_folder(kind, sub, folder)))
                continue
            cases = SMALL[prog]
            if a.cases == "all":
                cases = sorted(c for c in os.listdir(CASES) if c.startswith(prog + "-"))
            elif a.cases:
                cases = [c for c in a.cases.split(",") if c.startswith(prog + "-")]
            jobs += [(prog, c, exe, os.path.join(CASES, c)) for c in cases]

        def one(job):
            prog, case, exe, folder = job
            answers = os.path.join(folder, "answers")
            typed = open(answers, "rb").read() if os.path.exists(answers) else b""
            return job, sweep(exe, folder, typed)

        problems, points = [], 0
        with concurrent.futures.ThreadPoolExecutor(a.j) as pool:
            for (prog, case, _, _), (lines, found) in pool.map(one, jobs):
                print("%s %s: %s" % (prog, case, "\n".join(lines)))
                points += int(lines[0].split(" points")[0].rsplit(" ", 1)[1])
                problems += ["%s %s %s" % (prog, case, p) for p in found]
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    for p in problems[:50]:
        print("FAIL " + p)
    print("%d cases, %d power-loss points in 3 ways each; %d failed a check" % (len(jobs), points, len(problems)))
    return 1 if problems or not jobs else 0


if __name__ == "__main__":
    sys.exit(main())
