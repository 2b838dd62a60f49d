#!/usr/bin/python3
"""The example season's first run with one right halved: how many more days that right ran short.

    PYTHONPATH=bin/../lib/python3/dist-packages /usr/bin/python3 examples/halve_right.py [RIGHT]

RIGHT is a row of FLOWAC.RTS counted from 1 (default: the largest right that had water on every
day of the first run). The
run folder is assembled from examples/basin/ and examples/run1/ in a temporary folder; both runs
are made in memory by flowac (nothing is written), with the answers Y, Y, Y.
"""
import os
import shutil
import sys
import tempfile

import flowac

HERE = os.path.dirname(os.path.abspath(__file__))


def days_short(result, right):
    """The days on which `right` took less than it asked (result.takes: its take of each day)."""
    t = result.takes[result.takes["right"] == right]
    return int((t["taken"] < t["asked"]).sum())


def main():
    with tempfile.TemporaryDirectory() as folder:
        for part in ("basin", "run1"):
            for name in os.listdir(os.path.join(HERE, part)):
                shutil.copy(os.path.join(HERE, part, name), folder)
        season = flowac.Season.read(folder)
    before = season.run(answers=["Y", "Y", "Y"])
    if len(sys.argv) > 1:
        row = int(sys.argv[1]) - 1
    else:
        t = before.takes
        short = (t["taken"] < t["asked"]).groupby(t["right"]).sum()
        never = [r - 1 for r, n in short.items() if n == 0]
        row = int(season.rights.loc[never, "rightAmount"].idxmax())
    right = season.rights.loc[row].copy()
    season.rights.loc[row, "rightAmount"] = right["rightAmount"] / 2
    after = season.run(answers=["Y", "Y", "Y"])
    a, b = days_short(before, row + 1), days_short(after, row + 1)
    print("right %d (%04d-%02d-%02d, diversion %d): %.3f cfs halved to %.3f cfs"
          % (row + 1, right["year"], right["month"], right["day"], right["rightDivNo"], right["rightAmount"],
             right["rightAmount"] / 2))
    print("days short: %d before, %d after, change %+d" % (a, b, b - a))


if __name__ == "__main__":
    main()
