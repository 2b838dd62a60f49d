#!/usr/bin/env python3
"""Coverage of the error paths, from an lcov trace (scripts/coverage):

    error_paths.py TOP TRACE OUT

Prints, for each folder of the programs and the tools (flowacct/, storage/, platform/, ...,
tools/NAME/), its lines and branches covered, and its error paths: the lines that throw, stop,
refuse, fail or report a failure (ERROR below), covered or not, and the branches of the
conditions on the line before each (the test that leads there). Every error-path line that no
test reached is written to OUT as FILE:LINE: text, by folder."""
import collections
import os
import re
import sys

ERROR = re.compile(r"\bthrow\b|\bfail\w*\(|reportLateFailure|stopOn\(|\brefuse\w*\(|\bbadPlan\(|"
                   r"Error\(|\bstopRun\(|fileStop\(|\bstd::abort\(|\b_exit\(|return [12];")


def folder_of(top, path):
    rel = os.path.relpath(path, top)
    parts = rel.split(os.sep)
    return os.path.join(*parts[:2]) if parts[0] == "tools" and len(parts) > 2 else parts[0]


def main():
    top, trace, out = sys.argv[1:4]
    lines, branches = {}, {}
    current = None
    for raw in open(trace):
        raw = raw.strip()
        if raw.startswith("SF:"):
            current = raw[3:]
            lines.setdefault(current, {})
            branches.setdefault(current, collections.defaultdict(list))
        elif raw.startswith("DA:"):
            n, count = raw[3:].split(",")[:2]
            lines[current][int(n)] = max(lines[current].get(int(n), 0), int(count))
        elif raw.startswith("BRDA:"):
            n, _, _, taken = raw[5:].split(",")
            branches[current][int(n)].append(taken not in ("-", "0"))
    figures = collections.defaultdict(lambda: collections.Counter())
    missed = collections.defaultdict(list)
    for path, da in sorted(lines.items()):
        if not path.startswith(top + os.sep):
            continue
        f = folder_of(top, path)
        c = figures[f]
        c["lines"] += len(da)
        c["lines hit"] += sum(1 for v in da.values() if v > 0)
        for taken in branches[path].values():
            c["branches"] += len(taken)
            c["branches hit"] += sum(taken)
        try:
            text = open(path, encoding="utf-8", errors="replace").read().split("\n")
        except OSError:
            continue
        for n, count in sorted(da.items()):
            src = text[n - 1] if n - 1 < len(text) else ""
            if not ERROR.search(src) or src.strip().startswith("//"):
                continue
            c["error lines"] += 1
            if count > 0:
                c["error lines hit"] += 1
            else:
                missed[f].append("%s:%d: %s" % (os.path.relpath(path, top), n, src.strip()))
            for k in (n, n - 1):  # the condition that leads there, on its line or the one before
                taken = branches[path].get(k)
                if taken:
                    c["error branches"] += len(taken)
                    c["error branches hit"] += sum(taken)
                    break

    def pct(a, b):
        return "%5.1f%%" % (100.0 * a / b) if b else "    -"
    print("%-22s %15s %17s %19s %21s" % ("folder", "lines", "branches", "error-path lines", "error-path branches"))
    total = collections.Counter()
    for f, c in sorted(figures.items()):
        total.update(c)
        print("%-22s %6d %s %7d %s %7d/%-4d %s %7d/%-4d %s" % (
            f, c["lines"], pct(c["lines hit"], c["lines"]), c["branches"], pct(c["branches hit"], c["branches"]),
            c["error lines hit"], c["error lines"], pct(c["error lines hit"], c["error lines"]),
            c["error branches hit"], c["error branches"], pct(c["error branches hit"], c["error branches"])))
    c = total
    print("%-22s %6d %s %7d %s %7d/%-4d %s %7d/%-4d %s" % (
        "all", c["lines"], pct(c["lines hit"], c["lines"]), c["branches"], pct(c["branches hit"], c["branches"]),
        c["error lines hit"], c["error lines"], pct(c["error lines hit"], c["error lines"]),
        c["error branches hit"], c["error branches"], pct(c["error branches hit"], c["error branches"])))
    with open(out, "w") as o:
        for f in sorted(missed):
            o.write("== %s: %d error-path lines no test reached\n" % (f, len(missed[f])))
            o.write("\n".join(missed[f]) + "\n")
    print("%d error-path lines no test reached: %s" % (sum(len(m) for m in missed.values()), out))


if __name__ == "__main__":
    main()
