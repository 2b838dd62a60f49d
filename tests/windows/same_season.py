#!/usr/bin/env python3
"""Whether a season run by the Windows programs left what the Linux programs left.

    same_season.py LINUX-SEASON WINDOWS-SEASON

Every file of the two season folders (both builds' runs, Storal, the charts and the archive's
list and exports; not the archive's database file itself) is compared
byte for byte, the Windows one after its CR LF line ends become LF; a Windows file with a line
ended by LF alone differs. A line naming a file of the season names it from the season folder
on both sides (SEASON/storal/..., whatever the folder and the system's separator). Files on one
side only are named.
"""
import os
import sys


def files(root):
    # A season archive (seasons.db and SQLite's -wal and -shm beside it) is a database file of
    # its own layout, compared through what its list and export give.
    return {os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs
            if not f.endswith((".db", ".db-wal", ".db-shm"))}


def in_season(data, root, sep):
    """Paths below `root` as SEASON/..., with / between their parts."""
    out = []
    for line in data.split(b"\n"):
        if root in line:
            head, _, tail = line.partition(root)
            line = head + b"SEASON" + tail.replace(root, b"SEASON").replace(sep, b"/")  # (every path of the line)
        out.append(line)
    return b"\n".join(out)


def main():
    linux, windows = (os.path.abspath(a) for a in sys.argv[1:3])
    windows_root = ("Z:" + windows.replace("/", "\\")).encode()
    a, b = files(linux), files(windows)
    problems = [f"{f}: only in the Linux season" for f in sorted(a - b)]
    problems += [f"{f}: only in the Windows season" for f in sorted(b - a)]
    same = 0
    for f in sorted(a & b):
        want = open(os.path.join(linux, f), "rb").read()
        got = open(os.path.join(windows, f), "rb").read()
        if got.count(b"\n") != got.count(b"\r\n"):
            problems.append(f"{f}: a line of the Windows file ends with LF alone")
        elif in_season(got.replace(b"\r\n", b"\n"), windows_root, b"\\") != in_season(want, linux.encode(), b"/"):
            problems.append(f"{f}: differs")
        else:
            same += 1
    for p in problems:
        print("  " + p)
    print(f"example season: {same} files the same on Windows and Linux, {len(problems)} problems")
    sys.exit(1 if problems or not same else 0)


main()
