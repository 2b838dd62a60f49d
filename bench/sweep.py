#!/usr/bin/python3
"""flowac-sweep's throughput against the program run once per scenario, on the same cores: a
capacity season's sampled scenarios (rights' amounts and reservoirs' first-day contents) swept
in memory with the default outputs, against FLOWACPC started as a process per scenario in a
fresh copy of that scenario's inputs (start-up and file writing included); and a worker's memory
from its 10th scenario to its 1000th.

    PYTHONPATH=build/python /usr/bin/python3 bench/sweep.py [--bin build] [--count 2000]
        [--workers N] [--memory 1000] [--process-count N]

--process-count runs the program that many times (default: --count) and scales its time to
--count, for a shorter measurement; each figure says whether it was scaled.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

import flowac
from flowac import sweep_run
from flowac.sweep import _fields

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def capacity_season(folder, binary):
    env = dict(os.environ, FORMATS_PRINT=os.path.join(binary, "tools", "formats-print", "formats-print"))
    subprocess.run([sys.executable, os.path.join(TOP, "scripts", "make-example-basin.py"), "--capacity", "current",
                    "--out", folder], check=True, capture_output=True, env=env)
    return os.path.join(folder, "run")


MANIFEST = """\
base = "{base}"
answers = ["Y", "Y", "Y"]

[sample]
count = {count}
seed = 1
method = "lhs"
reservoir_contents = [0.4, 1.0]
rights = {{ 20 = {{ rightAmount = [1.0, 60.0] }}, 400 = {{ rightAmount = [1.0, 60.0] }}, 800 = {{ rightAmount = [0.5, 20.0] }} }}
"""


def cpu_seconds():
    """CPU time of this process and its ended children (the workers, the program's runs): on a
    loaded machine a steadier figure than the wall time."""
    import resource
    me, children = resource.getrusage(resource.RUSAGE_SELF), resource.getrusage(resource.RUSAGE_CHILDREN)
    return me.ru_utime + me.ru_stime + children.ru_utime + children.ru_stime


def rss_mb():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") / 2 ** 20


def memory_growth(manifest, scenarios):
    """RSS of one worker (this process, set up as a worker is) after its 10th and after its last
    scenario."""
    sweep_run.keep_freed_memory()
    m = flowac.sweep_manifest.Manifest(manifest)
    base = sweep_run.Base({n: m.season.texts()[n] for n in flowac.INPUT_FILES}, False, m.answers, [], False, _fields())
    at10 = None
    for k in range(scenarios):
        r = sweep_run.run_scenario(base, k, m.scenarios[k % len(m.scenarios)])
        assert r["status"] == "ok", r["status"]
        if k + 1 == 10:
            at10 = rss_mb()
    return at10, rss_mb()


def main():
    a = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    a.add_argument("--bin", default=os.path.join(TOP, "build", "normal"))
    a.add_argument("--count", type=int, default=2000)
    a.add_argument("--process-count", type=int)
    a.add_argument("--workers", type=int, default=os.cpu_count())
    a.add_argument("--memory", type=int, default=1000, help="scenarios through one worker for its memory")
    o = a.parse_args()
    scratch = tempfile.mkdtemp(prefix="bench-sweep-")
    try:
        folder = capacity_season(os.path.join(scratch, "basin"), o.bin)
        manifest = os.path.join(scratch, "sweep.toml")
        with open(manifest, "w") as f:
            f.write(MANIFEST.format(base=folder, count=o.count))
        # the sweep in memory, its outputs written
        t, c = time.perf_counter(), cpu_seconds()
        flowac.sweep(manifest, os.path.join(scratch, "out"), workers=o.workers, progress=None)
        swept, swept_cpu = time.perf_counter() - t, cpu_seconds() - c
        # the program once per scenario: each scenario's inputs written (by the sweep's folders),
        # copied into a fresh folder and run as a process
        n = o.process_count or o.count
        with open(manifest, "w") as f:
            f.write(MANIFEST.format(base=folder, count=n))
        flowac.sweep(manifest, os.path.join(scratch, "folders"), workers=o.workers, folders=True, progress=None)
        names = sorted(os.listdir(os.path.join(scratch, "folders", "folders")))
        exe = os.path.join(o.bin, "FLOWACPC")
        answers = open(os.path.join(folder, "answers"), "rb").read()

        def once(name):
            work = tempfile.mkdtemp(dir=scratch)
            src = os.path.join(scratch, "folders", "folders", name)
            for f in flowac.INPUT_FILES:
                shutil.copy(os.path.join(src, f), work)
            subprocess.run([exe], cwd=work, input=answers, capture_output=True, check=True)
            shutil.rmtree(work)

        t, c = time.perf_counter(), cpu_seconds()
        with concurrent.futures.ThreadPoolExecutor(o.workers) as pool:
            list(pool.map(once, names))
        processes = (time.perf_counter() - t) * o.count / n
        processes_cpu = (cpu_seconds() - c) * o.count / n
        print("scenarios: %d capacity scenarios on %d workers (load average %.1f)" % (o.count, o.workers,
                                                                                       os.getloadavg()[0]))
        print("sweep in memory:      %8.2f s  (%.2f ms a scenario, outputs written)" % (swept, swept / o.count * 1000))
        print("program as processes: %8.2f s  (%.2f ms a scenario%s)" % (processes, processes / o.count * 1000,
                                                                      "; %d runs scaled to %d" % (n, o.count)
                                                                      if n != o.count else ""))
        print("ratio:                %8.2f x (wall time)" % (processes / swept))
        print("CPU time:             %8.2f s in memory, %.2f s as processes: %.2f x"
              % (swept_cpu, processes_cpu, processes_cpu / swept_cpu))
        if o.memory >= 10:
            at10, last = memory_growth(manifest, o.memory)
            print("worker memory:        %8.1f MB after its 10th scenario, %.1f MB after its %dth: %+.1f MB"
                  % (at10, last, o.memory, last - at10))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
