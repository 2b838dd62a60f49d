#!/usr/bin/env python3
"""Cross-checks between the programs and the tools, each a few seconds on the small cases:

  carry    a run carried on from an earlier run's results (flowac-carry) accounts the days
           after its day 4 as the earlier run did, and its carried-over files hold that day's
           records of the results file;
  archive  flowac-archive export --csv holds the stored FLOWAC.NAL's values, day by day and
           record by record;
  diff     every single change of a value in one of two results files is reported by
           flowac-diff, as that record's value on that day and nothing else;
  view     flowac-view --run passes the results of its run and refuses them with a value changed.

    cross_test.py CHECK --flowacpc EXE --carry EXE --archive EXE --diff EXE --view EXE --source DIR
"""
import argparse
import csv
import datetime
import decimal
import io
import os
import random
import shutil
import subprocess
import sys
import tempfile

# The frame of every results record: identifier (1-8), type letter (9), date key (10-16), then
# values of ten columns from column 17. The names are those the tools give the values.
NAMES = {
    "D": ["divCfs", "divStorageCfs", "divStorageUsedToDate", "divStorageRemaining", "divDivertedToDate"],
    "R": ["reservoirEvapToDate", "reservoirEvapCfs", "reservoirAccrualCfs", "reservoirStoredTotal", "reservoirContent"],
    "F": ["reachNaturalFlow", "reachActualFlow", "reachStoredFlow", "reachGain", "lastRightDate"],
}
KINDS = {"D": "diversion", "R": "reservoir", "F": "reach", "M": "system"}
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def run(cmd, cwd=None, stdin=""):
    return subprocess.run(cmd, cwd=cwd, input=stdin, capture_output=True, text=True, timeout=120)


def key_of(line):
    return int(line[9:16])


def iso(key):
    return (datetime.date(key // 1000, 1, 1) + datetime.timedelta(days=key % 1000 - 1)).isoformat()


def values(line):
    """The value fields of a results record: (first column, width, text)."""
    out, col = [], 17
    body = line.rstrip("\n")
    while col <= len(body):
        out.append((col, 10, body[col - 1:col + 9]))
        col += 10
    return out


def read_lines(path):
    with open(path, newline="") as f:
        return f.readlines()


def write_lines(path, lines):
    with open(path, "w", newline="") as f:
        f.writelines(lines)


def daily_after(src, dst, first):
    """A daily file's records dated `first` or later (date key in columns 10-16)."""
    keep = [l for l in read_lines(src) if int(l[9:13]) * 1000 + int(l[13:16].replace(" ", "0")) >= first]
    write_lines(dst, keep)


# ---------------------------------------------------------------------------------------------

def check_carry(a, work):
    """Run 1 of the example season, then the same season from a day inside it: a run whose day
    4 is that day, its daily files those of run 1 from three days before, its totals carried
    over by flowac-carry from run 1's results. Its days must be run 1's days, within the 0.1 the
    file writes the carried totals with; only the diverted-to-date totals restart (FLOWAC.ALD's
    third value is not read by a run)."""
    ex = os.path.join(a.source, "examples")
    first = os.path.join(work, "first")
    os.mkdir(first)
    for d in ("run1", "basin"):
        for n in os.listdir(os.path.join(ex, d)):
            shutil.copy(os.path.join(ex, d, n), first)
    r = run([a.flowacpc], cwd=first, stdin="Y\nY\nY\n\n")
    if r.returncode != 0:
        return fail("run 1 of the example season stopped: " + r.stderr)
    nal = read_lines(os.path.join(first, "FLOWAC.NAL"))
    for day in (2025150, 2025181):  # 30 May, 30 June
        later = os.path.join(work, "from-%d" % day)
        os.mkdir(later)
        for n in ("FLOWAC.IND", "FLOWAC.DPL", "FLOWAC.RTS", "FLOSYS.IND", "FLOCAN.IND"):
            shutil.copy(os.path.join(first, n), later)
        for n in ("FLOWAC.HSF", "FLOWAC.HSD", "FLOWAC.HSR"):
            daily_after(os.path.join(first, n), os.path.join(later, n), day - 3)
        r = run([a.carry, os.path.join(first, "FLOWAC.NAL"), later])
        if r.returncode != 0:
            fail("flowac-carry from run 1's results for %s: exit %d: %s" % (iso(day), r.returncode, r.stderr))
            continue
        # The carried-over files against the results file's records of the day: FLOWAC.ALR and
        # FLOWAC.ALM are its R and M records; FLOWAC.ALD holds each D record's storage used to
        # date and remaining.
        of_day = [l for l in nal if key_of(l) == day]
        for name, kind in (("FLOWAC.ALR", "R"), ("FLOWAC.ALM", "M")):
            want = [l for l in of_day if l[8] == kind]
            got = read_lines(os.path.join(later, name))
            if got != want:
                fail("%s of %s is not the results file's %s records of that day:\n%s\nagainst\n%s"
                     % (name, iso(day), kind, "".join(got), "".join(want)))
        want = [(l[:8], l[9:16], decimal.Decimal(l[36:46]), decimal.Decimal(l[46:56])) for l in of_day if l[8] == "D"]
        got = [(l[:8], l[9:16], decimal.Decimal(l[16:26]), decimal.Decimal(l[26:36])) for l in read_lines(os.path.join(later, "FLOWAC.ALD"))]
        if got != want:
            fail("FLOWAC.ALD of %s: not the D records' storage used to date and remaining of that day" % iso(day))
        r = run([a.flowacpc], cwd=later, stdin="N\n\n")
        if r.returncode != 0:
            fail("the run carried on from %s stopped: %s" % (iso(day), r.stderr))
            continue
        # The same days of both runs, the diverted-to-date totals left out.
        def without_diverted(lines):
            return [l[:56] + "       0.0" + l[66:] if l[8] == "D" else l for l in lines]
        a_days = os.path.join(work, "run1-after-%d.NAL" % day)
        b_days = os.path.join(work, "carried-%d.NAL" % day)
        write_lines(a_days, without_diverted([l for l in nal if key_of(l) > day]))
        b_lines = read_lines(os.path.join(later, "FLOWAC.NAL"))
        write_lines(b_days, without_diverted(b_lines))
        if not b_lines or key_of(b_lines[0]) != day + 1 or key_of(b_lines[-1]) != key_of(nal[-1]):
            fail("the run carried on from %s accounts other days than run 1 after it" % iso(day))
        r = run([a.diff, "--tolerance", "0.11", a_days, b_days])
        if r.returncode != 0:
            fail("the run carried on from %s differs from run 1 by more than the file's 0.1 (flowac-diff exit %d):\n%s%s"
                 % (iso(day), r.returncode, "".join(r.stdout.splitlines(True)[:20]), r.stderr))
        else:
            print("carried on from %s: FLOWAC.ALD, .ALR, .ALM as the results hold them; %d days as run 1"
                  % (iso(day), len({key_of(l) for l in b_lines})))


# ---------------------------------------------------------------------------------------------

def check_archive(a, work):
    """The example season's run 1 added to an archive: export --csv against the FLOWAC.NAL the
    archive stored (export --files) and against the run's own, value by value as decimals."""
    ex = os.path.join(a.source, "examples")
    folder = os.path.join(work, "run1")
    os.mkdir(folder)
    for d in ("run1", "basin"):
        for n in os.listdir(os.path.join(ex, d)):
            shutil.copy(os.path.join(ex, d, n), folder)
    write_lines(os.path.join(folder, "answers"), ["Y\n", "Y\n", "Y\n", "\n"])
    r = run([a.flowacpc], cwd=folder, stdin="Y\nY\nY\n\n")
    if r.returncode != 0:
        return fail("run 1 of the example season stopped: " + r.stderr)
    db = os.path.join(work, "seasons.db")
    for cmd in ([a.archive, "add", db, folder, "--status", "0"],
                [a.archive, "export", db, "2025/1", "--csv", os.path.join(work, "csv")],
                [a.archive, "export", db, "2025/1", "--files", os.path.join(work, "files")]):
        r = run(cmd)
        if r.returncode != 0:
            return fail("%s: exit %d: %s" % (" ".join(cmd[1:2]), r.returncode, r.stderr))
    stored = read_lines(os.path.join(work, "files", "FLOWAC.NAL"))
    if stored != read_lines(os.path.join(folder, "FLOWAC.NAL")):
        fail("export --files: FLOWAC.NAL is not the run's")
    tables = {}
    for kind, name in (("D", "diversions"), ("R", "reservoirs"), ("F", "reaches"), ("M", "system")):
        with open(os.path.join(work, "csv", name + ".csv"), newline="") as f:
            tables[kind] = list(csv.reader(f))
    # What each CSV row must be: the date, the identifier (not for the day's system row), the
    # date key, the values as the file writes them.
    want = {"D": [], "R": [], "F": [], "M": []}
    for l in stored:
        k = l[8]
        vals = [t.strip() for _, _, t in values(l)]
        if k == "M":
            if l[:8] == "99999901":
                want["M"].append([iso(key_of(l)), str(key_of(l))])
            want["M"][-1] += vals
        else:
            want[k].append([iso(key_of(l)), str(int(l[:8])), str(key_of(l))] + vals)
    checked = 0
    for k, rows in want.items():
        header, got = tables[k][0], tables[k][1:]
        if len(got) != len(rows):
            fail("%s: %d rows, the results file holds %d %s records" % (KINDS[k], len(got), len(rows), k))
        for g, w in zip(got, rows):
            if len(g) != len(w) and not (k == "M" and len(g) > len(w)):
                fail("%s row %s: %d columns, the record %d values" % (KINDS[k], g[:3], len(g), len(w)))
                continue
            for col, (gv, wv) in enumerate(zip(g, w)):
                same = gv == wv if col == 0 else decimal.Decimal(gv) == decimal.Decimal(wv)
                if not same:
                    fail("%s %s on %s, %s: export --csv gives %s, FLOWAC.NAL %s"
                         % (KINDS[k], w[1], w[0], header[col], gv, wv))
                checked += 1
    print("export --csv: %d values as FLOWAC.NAL holds them" % checked)


# ---------------------------------------------------------------------------------------------

def changed(text, kind, index, rnd):
    """A value's field with another value: a step of the file's 0.1, a larger one, a change of
    sign, or for the priority date another real date."""
    if kind == "F" and index == 4:
        d = datetime.date(int(text[2:6]), int(text[6:8]), int(text[8:10]))
        d += datetime.timedelta(days=rnd.choice([1, -1, 30, -400]))
        return "%10d" % (d.year * 10000 + d.month * 100 + d.day)
    v = decimal.Decimal(text.strip() or "0")
    new = rnd.choice([v + decimal.Decimal("0.1"), v - decimal.Decimal("0.1"), v + 1, v * 10 + 5, -v - decimal.Decimal("0.1")])
    return "%10.1f" % new


def sample(lines, rnd):
    """(line index, value index) of every value of a few records of each kind, and one value of
    others, seeded."""
    out = []
    by_kind = {}
    for i, l in enumerate(lines):
        by_kind.setdefault(l[8], []).append(i)
    for kind, idx in sorted(by_kind.items()):
        for i in rnd.sample(idx, min(3, len(idx))):
            out += [(i, v) for v in range(len(values(lines[i])))]
    for i in rnd.sample(range(len(lines)), min(20, len(lines))):
        out.append((i, rnd.randrange(len(values(lines[i])))))
    return out


def check_diff(a, work):
    """Every single change of one value in a results file of the cases: flowac-diff names that
    record's value on that day, once, with both figures, and nothing else; the file against
    itself agrees."""
    src = os.path.join(a.source, "tests", "cases", "flowacpc-day-227", "expected", "FLOWAC.NAL")
    lines = read_lines(src)
    rnd = random.Random(30)
    base = os.path.join(work, "FLOWAC.NAL")
    write_lines(base, lines)
    r = run([a.diff, "--csv", base, base])
    if r.returncode != 0 or len(r.stdout.splitlines()) != 1:
        fail("a results file against itself: exit %d, %r" % (r.returncode, r.stdout))
    other = os.path.join(work, "changed.NAL")
    cases = sample(lines, rnd)
    system_names = {}
    for n, (i, v) in enumerate(cases):
        l = lines[i]
        kind, (col, w, text) = l[8], values(l)[v]
        new = changed(text, kind, v, rnd)
        edited = list(lines)
        edited[i] = l[:col - 1] + new + l[col - 1 + w:]
        write_lines(other, edited)
        operands = [base, other] if n % 2 == 0 else [other, base]
        r = run([a.diff, "--csv"] + operands)
        what = "%s%s of %s, value %d: %s -> %s (%s)" % (l[:8], kind, iso(key_of(l)), v + 1, text.strip(), new.strip(),
                                                     "second file" if n % 2 == 0 else "first file")
        rows = list(csv.DictReader(io.StringIO(r.stdout)))
        if r.returncode != 1 or len(rows) != 1:
            fail("%s: flowac-diff exit %d, %d rows (one expected):\n%s%s" % (what, r.returncode, len(rows), r.stdout, r.stderr))
            continue
        row = rows[0]
        a_text, b_text = (text, new) if n % 2 == 0 else (new, text)
        expect = {"kind": KINDS[kind], "id": str(int(l[:8])), "first_day": iso(key_of(l)), "largest_day": iso(key_of(l)),
                  "days": "1"}
        if kind in NAMES:
            expect["value"] = NAMES[kind][v]
        else:  # a system value: each field of the record by a name of its own
            named = system_names.setdefault((l[:8], row.get("value")), v)
            if named != v:
                fail("%s: flowac-diff names it %r, as value %d of the record" % (what, row.get("value"), named + 1))
        for field, want in expect.items():
            if row.get(field) != want:
                fail("%s: flowac-diff gives %s %r, %r expected (%s)" % (what, field, row.get(field), want, dict(row)))
        if kind != "F" or v != 4:
            for field, want in (("a", a_text), ("b", b_text)):
                if decimal.Decimal(row.get(field) or "NaN") != decimal.Decimal(want.strip()):
                    fail("%s: flowac-diff gives %s %r, %s expected" % (what, field, row.get(field), want.strip()))
    print("flowac-diff: %d single changes, each reported as its record's value on its day" % len(cases))


# ---------------------------------------------------------------------------------------------

def check_view(a, work):
    """flowac-view --run on the day-227 case: its own results pass; the results with any one
    value changed (a sample of every kind of record) are refused, naming the day and the record,
    with no folder left."""
    case = os.path.join(a.source, "tests", "cases", "flowacpc-day-227")
    lines = read_lines(os.path.join(case, "expected", "FLOWAC.NAL"))
    nal = os.path.join(work, "FLOWAC.NAL")
    write_lines(nal, lines)
    out = os.path.join(work, "view")
    r = run([a.view, "--run", case, nal, out])
    if r.returncode != 0 or not os.path.isfile(os.path.join(out, "rights.csv")):
        fail("flowac-view --run on the case's own results: exit %d: %s" % (r.returncode, r.stderr))
    rnd = random.Random(31)
    cases = sample(lines, rnd)[::2]
    refused = 0
    for n, (i, v) in enumerate(cases):
        l = lines[i]
        kind, (col, w, text) = l[8], values(l)[v]
        new = changed(text, kind, v, rnd)
        edited = list(lines)
        edited[i] = l[:col - 1] + new + l[col - 1 + w:]
        bad = os.path.join(work, "changed-%d.NAL" % n)
        write_lines(bad, edited)
        out = os.path.join(work, "view-%d" % n)
        r = run([a.view, "--run", case, bad, out])
        what = "%s%s of %s, value %d: %s -> %s" % (l[:8], kind, iso(key_of(l)), v + 1, text.strip(), new.strip())
        if r.returncode != 1:
            fail("%s: flowac-view --run exit %d (1 expected: the re-run differs)\n%s" % (what, r.returncode, r.stderr))
        elif iso(key_of(l)) not in r.stderr or l[:8].strip() not in r.stderr:
            fail("%s: the refusal does not name the day and the record: %s" % (what, r.stderr))
        else:
            refused += 1
        if os.path.exists(out):
            fail("%s: flowac-view left %s" % (what, out))
    print("flowac-view --run: the run's results pass; %d of %d changed results refused" % (refused, len(cases)))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("check", choices=["carry", "archive", "diff", "view"])
    for t in ("flowacpc", "carry", "archive", "diff", "view", "source"):
        p.add_argument("--" + t, default="")
    a = p.parse_args()
    checks = {"carry": check_carry, "archive": check_archive, "diff": check_diff, "view": check_view}
    with tempfile.TemporaryDirectory(prefix="cross-") as work:
        checks[a.check](a, work)
    if failures:
        print("%d failures" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
