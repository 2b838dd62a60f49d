#!/usr/bin/env python3
"""The year's end tools on the example season: its CARRYOUT becomes next year's STORAL.CRY
(each user's MERRIVAL RANCH and STONY GATE carryover, the rest 0), Storal runs on it and
starts the year from that carryover (its Table 3 CARRYOVER totals are CARRYOUT's); the next
season's FLOCAN.IND is proposed from the same carryover where a user is a diversion; a file
in NEXT is never overwritten."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

p = argparse.ArgumentParser()
p.add_argument("--source", required=True)
p.add_argument("--bin", required=True)
a = p.parse_args()
failures = []


def expect(what, ok, detail=""):
    if not ok:
        failures.append(what + (": " + detail if detail else ""))


def read(path):
    with open(path, "rb") as f:
        return f.read()


season_script = next(s for s in (os.path.join(a.source, d, "example-season") for d in ("scripts", "tools"))
                     if os.path.exists(s))
carry = os.path.join(a.bin, "tools", "storal-carry", "storal-carry")

with tempfile.TemporaryDirectory() as tmp:
    season = os.path.join(tmp, "season")
    r = subprocess.run(["bash", season_script, "--bin", a.bin, "--out", season], capture_output=True, text=True)
    if r.returncode != 0:
        print(r.stdout[-3000:], r.stderr[-3000:])
        sys.exit(1)
    storal = os.path.join(season, "storal")
    nxt = os.path.join(tmp, "next")
    r = subprocess.run([carry, storal, nxt, "--flow", os.path.join(season, "current", "run2")],
                       capture_output=True, text=True)
    expect("storal-carry: exit status 0", r.returncode == 0, r.stdout + r.stderr)

    carryout = [line for line in read(os.path.join(storal, "CARRYOUT")).decode().splitlines()]
    cry = read(os.path.join(nxt, "STORAL.CRY")).decode().splitlines()
    expect("one record per user", len(cry) == len(carryout), f"{len(cry)} against {len(carryout)}")
    for out, c in zip(carryout, cry):
        same = (c[0:8] == out[0:8] and c[9:27] == out[9:27] and float(c[27:32]) == 0 and
                float(c[32:40]) == float(out[37:47]) and float(c[40:48]) == float(out[47:57]) and
                float(c[48:51]) == 0 and float(c[51:54]) == 0 and float(c[54:64]) == 0 and float(c[64:74]) == 0)
        expect("a user's record", same, f"{c!r} from {out!r}")

    # Storal on it: the year's other files as this year's, the carryover the new one.
    for n in ("STORAL.SPA", "STORAL.UNC", "STORAL.IND", "STORAL.USE", "answers"):
        shutil.copy(os.path.join(storal, n), nxt)
    with open(os.path.join(nxt, "answers"), "rb") as f:
        r = subprocess.run([os.path.join(a.bin, "Storal")], cwd=nxt, stdin=f, capture_output=True)
    expect("Storal runs on it", r.returncode == 0, r.stderr.decode()[-2000:])
    rpt = read(os.path.join(nxt, "STORAL.RPT")).decode() if os.path.exists(os.path.join(nxt, "STORAL.RPT")) else ""
    merrival = sum(float(line[37:47]) for line in carryout)
    stony = sum(float(line[47:57]) for line in carryout)
    totals = [line for line in rpt.splitlines() if line[19:25] == " TOTAL" and "TABLE" not in line]
    expect("Table 3's TOTAL line there", bool(totals), rpt[:500])
    if totals:
        t = totals[0]  # Table 3: storage(1), carryover(2), new fill(2), storage(2), carryover(3), ...
        expect("Table 3 starts from the carried MERRIVAL RANCH", abs(float(t[47:56]) - merrival) < 0.11,
               f"{t[47:56]} against {merrival:.1f}")
        expect("Table 3 starts from the carried STONY GATE", abs(float(t[74:83]) - stony) < 0.11,
               f"{t[74:83]} against {stony:.1f}")

    # FLOCAN.IND.proposed: a diversion that is a user has that user's carryover.
    can = read(os.path.join(nxt, "FLOCAN.IND.proposed")).decode().split()
    dpl = read(os.path.join(season, "current", "run2", "FLOWAC.DPL")).decode().splitlines()
    users = {int(line[0:8]): float(line[37:47]) + float(line[47:57]) for line in carryout}
    old = read(os.path.join(season, "current", "run2", "FLOCAN.IND")).decode().split()
    matched = 0
    for k, value in enumerate(can):
        number = int(dpl[k][0:10])
        want = users.get(number, float(old[k]))
        matched += number in users
        expect(f"FLOCAN.IND.proposed, diversion {number}", abs(float(value) - want) < 0.051, f"{value} against {want}")
    expect("diversions from the carryover", matched > 0)
    expect("FLOSYS.IND.proposed written", os.path.exists(os.path.join(nxt, "FLOSYS.IND.proposed")))

    # A second time: every file is there, nothing is overwritten, and it says so.
    before = {n: read(os.path.join(nxt, n)) for n in os.listdir(nxt)}
    r = subprocess.run([carry, storal, nxt], capture_output=True, text=True)
    expect("again: exit status 1", r.returncode == 1, r.stdout + r.stderr)
    expect("again: names the file", "STORAL.CRY" in r.stderr, r.stderr)
    expect("again: nothing changed", before == {n: read(os.path.join(nxt, n)) for n in os.listdir(nxt)})

for f in failures:
    print("FAIL", f)
print(f"storal-carry: {len(failures)} failure(s)")
sys.exit(1 if failures else 0)
