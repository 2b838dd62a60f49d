"""What scripts/test prints of one ctest run: one line with the counts and the time, and, for
each test that failed, its output in full as ctest logged it (--output-on-failure), then ctest's
own list of the failed tests. The whole log stays in the build folder; the counts of each test
suite (the part of a test's name before its first dot) go to suites.txt beside it.

    python3 scripts/lib/ctest_summary.py NAME LOG SECONDS
"""
import collections
import os
import re
import sys

RESULT = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (.+?) \.+\s*(\S.*?)\s+[0-9.]+ sec\s*$")
START = re.compile(r"^\s+Start\s+\d+: ")


def main():
    name, log, seconds = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(log, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    passed, failed, outputs = [], [], {}
    current = None  # the failed test whose output follows
    for line in lines:
        m = RESULT.match(line)
        if m:
            test, status = m.group(1).split(" (# GetParam()")[0], m.group(2)
            if status == "Passed":
                passed.append(test)
                current = None
            else:
                failed.append((test, status))
                outputs[test] = [line.strip()]
                current = test
            continue
        if START.match(line) or re.match(r"^\d+% tests passed", line):
            current = None
        elif current is not None:
            outputs[current].append(line)
    suites = collections.Counter(t.split(".")[0] for t in passed + [t for t, _ in failed])
    with open(os.path.join(os.path.dirname(log), "suites.txt"), "w", encoding="utf-8") as f:
        for suite, n in sorted(suites.items()):
            f.write("%s %d\n" % (suite, n))
    total = len(passed) + len(failed)
    where = os.path.relpath(log)
    if not failed and total > 0:
        print("%s: %d tests in %d suites passed in %s s (log: %s)" % (name, total, len(suites), seconds, where))
        return 0
    print("%s: %d of %d tests FAILED in %s s (log: %s)" % (name, len(failed), total, seconds, where))
    for test, status in failed:
        print("--- %s (%s)" % (test, status))
        for line in outputs[test][1:]:
            print(line)
    tail = [l for l in lines if l.startswith("The following tests") or l.startswith("\t") or re.match(r"^\d+% tests", l)]
    for line in tail:
        print(line)
    if total == 0:
        print("\n".join(lines[-30:]))
    return 1


if __name__ == "__main__":
    sys.exit(main())
