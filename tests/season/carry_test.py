#!/usr/bin/env python3
"""The example season's second run starts from the first run's results: the first run is made,
flowac-carry cuts the records of the second run's day 4 from its results file, the second run is
made from them, and its first accounted day (day 5) must continue those totals: for every
diversion, storage used to date less the day's storage use is the first run's figure of day 4,
and likewise for each reservoir's evaporation to date (within the one decimal the file keeps).

    carry_test.py FLOWACPC FLOWAC-CARRY SOURCE-DIR
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "scripts", "lib"))
import harness  # noqa: E402  (a run in a working folder of its own)


def records(path, kind):
    out = {}
    for line in open(path):
        if line[8] == kind:
            out[(int(line[:8]), int(line[9:16]))] = [float(line[16 + 10 * i:26 + 10 * i]) for i in range(5)]
    return out


def main():
    flowacpc, carry, top = (os.path.abspath(a) for a in sys.argv[1:4])
    ex = os.path.join(top, "examples")
    work = harness.make_working_folder("carry-")
    env = harness.environment()
    try:
        runs = {}
        for run in ("run1", "run2"):
            d = os.path.join(work, run)
            os.makedirs(d)
            for src in (os.path.join(ex, "basin"), os.path.join(ex, run)):
                harness.copy_inputs(src, d, skip=())
            runs[run] = d
        subprocess.run([flowacpc], cwd=runs["run1"], input=b"Y\nY\nY\n\n", stdout=subprocess.DEVNULL,
                       env=env, check=True)
        first = open(os.path.join(runs["run2"], "FLOWAC.HSF")).readline()
        day4 = int(first[9:13]) * 1000 + int(first[13:16]) + 3
        for f in ("FLOWAC.ALD", "FLOWAC.ALR", "FLOWAC.ALM"):
            os.remove(os.path.join(runs["run2"], f))
        subprocess.run([carry, os.path.join(runs["run1"], "FLOWAC.NAL"), str(day4), runs["run2"]],
                       stdout=subprocess.DEVNULL, check=True)
        subprocess.run([flowacpc], cwd=runs["run2"], input=b"N\n\n", stdout=subprocess.DEVNULL, env=env, check=True)
        day5 = day4 + 1
        bad = []
        before, after = records(os.path.join(runs["run1"], "FLOWAC.NAL"), "D"), records(os.path.join(runs["run2"], "FLOWAC.NAL"), "D")
        n = 0
        for (num, key), v in after.items():
            if key != day5:
                continue
            n += 1
            carried = before[(num, day4)][2]
            continued = v[2] - round(v[1] * 1.9835, 1)
            if abs(continued - carried) > 0.15:
                bad.append(f"diversion {num}: used to date {v[2]} on {day5} less its day {v[1]} cfs is not {carried}")
        before, after = records(os.path.join(runs["run1"], "FLOWAC.NAL"), "R"), records(os.path.join(runs["run2"], "FLOWAC.NAL"), "R")
        for (num, key), v in after.items():
            if key == day5:
                n += 1
                carried = before[(num, day4)][0]
                if abs(v[0] - v[1] * 1.9835 - carried) > 0.15:
                    bad.append(f"reservoir {num}: evaporation to date {v[0]} on {day5} does not continue {carried}")
        if n == 0:
            bad.append(f"no records of day {day5} in the second run's results")
        print(f"{n} accounts of day {day5} checked against the first run's day {day4}")
        for b in bad:
            print(b)
        return 1 if bad else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
