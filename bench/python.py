#!/usr/bin/python3
"""The package flowac against the programs on the capacity cases: reading a season against the
program's run, the run in memory against the program's, N seasons on N threads against one.

    PYTHONPATH=build/normal/python /usr/bin/python3 bench/python.py [--bin build/normal] [--repeats 5]
        [--callgrind]

Prints medians in ms of warm runs and the least of them (the first run() of the process, on
fresh memory, apart); for N seasons on N threads against one, also the processor time (user
and system) per season of each, which the load of a shared machine does not change, and the
page faults of the threaded runs. With --callgrind, the instructions of one run() and of one
run() with its files() as bytes (valgrind's callgrind, the Python start, the import and the
reading subtracted by a run of the same script without run()) against the program's, as
bench/README.md measures them, and the program's instructions writing its report streams
(ReportStreams::write: the texts appended to its buffers and its write calls). Needs
scripts/make-example-basin.py and a build holding FLOWACPC and FLOWAC.
"""
import argparse
import concurrent.futures
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import flowac

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def median_ms(f, repeats):
    """The median and the least time of `repeats` calls, in ms (on a loaded machine the least
    is the figure to compare)."""
    times = []
    for _ in range(repeats):
        t = time.perf_counter()
        f()
        times.append((time.perf_counter() - t) * 1000)
    return Figure(statistics.median(times), min(times))


class Figure:
    def __init__(self, median, least):
        self.median, self.least = median, least

    def __truediv__(self, other):
        return self.least / other.least

    def __format__(self, form):
        return "%s (least %s)" % (format(self.median, form), format(self.least, form))


def program(exe, folder, answers, scratch):
    def once():
        work = tempfile.mkdtemp(dir=scratch)
        for n in flowac.INPUT_FILES:
            shutil.copy(os.path.join(folder, n), work)
        subprocess.run([exe], cwd=work, input=answers, capture_output=True, check=True)
        shutil.rmtree(work)
    return once


def callgrind(command, env, out):
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + command, env=env,
                   capture_output=True, check=True)
    for line in open(out):
        if line.startswith("summary:") or line.startswith("totals:"):
            return int(line.split()[1])
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(TOP, "build", "normal"))
    ap.add_argument("--repeats", type=int, default=5)
    ap.add_argument("--callgrind", action="store_true")
    args = ap.parse_args()
    os.environ.setdefault("SOURCE_DATE_EPOCH", "1700000000")
    scratch = tempfile.mkdtemp(prefix="bench-python-")
    try:
        for build, legacy, exe in (("current", False, "FLOWACPC"), ("legacy", True, "FLOWAC")):
            out = os.path.join(scratch, build)
            subprocess.run([sys.executable, os.path.join(TOP, "scripts", "make-example-basin.py"), "--capacity", build,
                            "--out", out], check=True, capture_output=True)
            folder = os.path.join(out, "run")
            answers = open(os.path.join(folder, "answers"), "rb").read()
            lines = answers.decode().split("\n")
            exe = os.path.join(args.bin, exe)
            season = flowac.Season.read(folder, legacy=legacy)
            # the first run() of the process apart: its memory is fresh, and on a virtual machine
            # the page faults of its outputs' memory (some 30 MB) can cost many times the run
            faults = resource.getrusage(resource.RUSAGE_SELF).ru_minflt
            first = median_ms(lambda: season.run(answers=lines, takes=False), 1)
            faults = resource.getrusage(resource.RUSAGE_SELF).ru_minflt - faults
            for _ in range(2):  # warm: the allocator holds the memory the next runs take
                season.run(answers=lines)
            read = median_ms(lambda: flowac.Season.read(folder, legacy=legacy), args.repeats)
            prog = median_ms(program(exe, folder, answers, scratch), args.repeats)
            run = median_ms(lambda: season.run(answers=lines), args.repeats)
            bare = median_ms(lambda: season.run(answers=lines, takes=False), args.repeats)
            n = min(6, os.cpu_count() or 1)
            with concurrent.futures.ThreadPoolExecutor(n) as pool:
                def batch(k):
                    return lambda: list(pool.map(lambda _: season.run(answers=lines, takes=False), range(k)))
                for _ in range(2):  # each thread's memory warm too
                    batch(n)()
                # one season and N seasons taken in turn, their processor time per season beside
                ones, manys, cpu1, cpun, faults_n = [], [], [], [], 0
                for _ in range(args.repeats):
                    for k, times, cpu in ((1, ones, cpu1), (n, manys, cpun)):
                        r0 = resource.getrusage(resource.RUSAGE_SELF)
                        t = time.perf_counter()
                        batch(k)()
                        times.append((time.perf_counter() - t) * 1000)
                        r1 = resource.getrusage(resource.RUSAGE_SELF)
                        cpu.append((r1.ru_utime + r1.ru_stime - r0.ru_utime - r0.ru_stime) * 1000 / k)
                        if k == n:
                            faults_n += r1.ru_minflt - r0.ru_minflt
                one = Figure(statistics.median(ones), min(ones))
                many = Figure(statistics.median(manys), min(manys))
            print("%s: read %s ms, program's run %s ms (read/run %.2f); run() %s ms with every take, "
                  "%s ms without (run()/program %.2f); %d on %d threads %s ms, one %s ms (ratio %.2f)"
                  % (build, format(read, ".1f"), format(prog, ".1f"), read / prog, format(run, ".1f"),
                     format(bare, ".1f"), bare / prog, n, n, format(many, ".1f"), format(one, ".1f"), many / one))
            print("%s: processor time per season, one alone %.1f ms (least %.1f), %d on %d threads %.1f ms (least %.1f);"
                  " page faults of the threaded runs %d"
                  % (build, statistics.median(cpu1), min(cpu1), n, n, statistics.median(cpun), min(cpun), faults_n))
            print("%s: the first run() of the process %.1f ms, %d page faults; load average %.1f"
                  % (build, first.least, faults, os.getloadavg()[0]))
            if args.callgrind:
                env = dict(os.environ)
                script = ("import flowac,sys; s=flowac.Season.read(sys.argv[1], legacy=%s); t=s.texts(); "
                          "from flowac import _flowac; a=open(sys.argv[1]+'/answers').read(); "
                          "r=sys.argv[2]!='none' and _flowac.run(%s, t, a, None, False); "
                          "f=sys.argv[2]=='files' and r['output'].files()" % (legacy, legacy))
                full = callgrind([sys.executable, "-c", script, folder, "run"], env, os.path.join(scratch, "cg1"))
                files = callgrind([sys.executable, "-c", script, folder, "files"], env, os.path.join(scratch, "cg4"))
                base = callgrind([sys.executable, "-c", script, folder, "none"], env, os.path.join(scratch, "cg2"))
                work = tempfile.mkdtemp(dir=scratch)
                for f in flowac.INPUT_FILES:
                    shutil.copy(os.path.join(folder, f), work)
                p = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + os.path.join(scratch, "cg3"),
                                    exe], cwd=work, input=answers, capture_output=True)
                prog_ir = 0
                for line in open(os.path.join(scratch, "cg3")):
                    if line.startswith("summary:") or line.startswith("totals:"):
                        prog_ir = int(line.split()[1])
                writes = 0  # the program's writing of the report streams (ReportStreams::write, inclusive)
                annotate = subprocess.run(["callgrind_annotate", "--inclusive=yes", os.path.join(scratch, "cg3")],
                                          capture_output=True, text=True)
                for line in annotate.stdout.split("\n"):
                    if "ReportStreams.cpp:flowacct::ReportStreams::write(" in line and "=>" not in line:
                        writes = int(line.split()[0].replace(",", ""))
                        break
                print("%s: run() %.1f M instructions (the module's run, the files in memory), with files() as bytes "
                      "%.1f M; the program %.1f M, %.1f M of them writing its report streams"
                      % (build, (full - base) / 1e6, (files - base) / 1e6, prog_ir / 1e6, writes / 1e6))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
