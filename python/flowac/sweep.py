"""Scenario sweeps: a manifest's scenarios (changes of a base season's inputs, given or sampled)
run in memory on local worker processes or on a Dask cluster, their results in OUT/sweep.nc.

    flowac.sweep("drought.toml", "drought-out", workers=8)
    flowac.sweep("drought.toml", "drought-out", scheduler="tcp://10.0.0.5:8786")

The results are written in pieces as they come (OUT/pieces/, each piece whole or absent), so a
sweep that was stopped goes on with resume=True, running only the scenarios not yet in a piece;
a resume whose manifest or base folder changed is refused. At the end: OUT/sweep.nc (NetCDF-4,
CF conventions), OUT/log.csv (where and how long each scenario ran), OUT/summary.csv and
OUT/index.html (across the scenarios), and with folders=True each scenario's inputs in
OUT/folders/NAME, for the program to run again.
"""
import argparse
import concurrent.futures
import csv
import datetime
import hashlib
import io
import json
import multiprocessing
import os
import shutil
import sys
import time

import numpy as np

from . import Season, InputError, INPUT_FILES
from . import sweep_run
from .sweep_manifest import Manifest, ManifestError

__all__ = ["sweep", "SweepError", "ManifestError", "main"]

STATE = "sweep-state.json"
PIECES = "pieces"


class SweepError(Exception):
    """A sweep that cannot start or go on (OUT exists, a resume of another manifest, ...)."""


def _fields():
    from . import _definitions
    fields = {}
    for (file, _record), d in _definitions().items():
        for f in d["fields"]:
            fields.setdefault((file, f[0]), f)
    return fields


# ---- the workers ----

_LOCAL = None


def _local_start(payload):
    global _LOCAL
    sweep_run.keep_freed_memory()
    _LOCAL = sweep_run.Base(*payload)


def _local_task(index, scenario):
    return sweep_run.run_scenario(_LOCAL, index, scenario)


def _dask_task(payload, key, index, scenario):
    base = sweep_run.base_of(key, lambda: sweep_run.Base(*payload))
    return sweep_run.run_scenario(base, index, scenario)


def _plain(scenario):
    """A scenario as the workers take it (no manifest bookkeeping)."""
    return {k: v for k, v in scenario.items() if not k.startswith("_")}


# ---- the sweep ----

class _Coordinates:
    """The base run's stations and days: the dimensions of every scenario's values."""

    def __init__(self, manifest, daily):
        season = manifest.season
        try:
            r = season.run(answers=manifest.answers, run_date=sweep_run.RUN_DATE, takes=False)
        except InputError as e:
            raise SweepError("%s: the base season stops: %s" % (manifest.base, sweep_run._message(e)))
        keys = np.unique(r.system["dateKey"].to_numpy())
        last = keys[-1] if len(keys) else None
        self.rights = np.arange(1, len(season.rights) + 1, dtype=np.int32)
        rt = season.rights
        self.right_date = (rt["year"].to_numpy() * 10000 + rt["month"].to_numpy() * 100 + rt["day"].to_numpy()).astype(np.int32)
        self.right_diversion = rt["rightDivNo"].to_numpy().astype(np.int32)
        self.right_amount = rt["rightAmount"].to_numpy(dtype=np.float64)
        self.diversions = season.diversions["divNumber"].to_numpy().astype(np.int32)
        self.diversion_names = [str(n).strip() for n in season.diversions["divName"]]
        reaches = int(season.control["reachCount"])
        self.reaches = np.arange(1, reaches + 1, dtype=np.int32)
        f = r.reaches
        self.reach_gauge = f[f["dateKey"] == last]["flowStationNo"].to_numpy().astype(np.int32) if last else \
            np.zeros(reaches, np.int32)
        self.gauged = sorted(set(int(g) for g in season.flows["gauge"].unique()))
        rv = r.reservoirs
        self.reservoirs = rv[rv["dateKey"] == last]["resStationNo"].to_numpy().astype(np.int32) if last else \
            np.zeros(0, np.int32)
        self.dates = np.array([np.datetime64(sweep_run._iso(k), "D") for k in keys], dtype="datetime64[D]")
        m = __import__("re").search(rb"\(VER ([^)]+)\)", r.files().get("FLOWAC.RPT", b""))
        self.program = ("FLOWAC" if manifest.legacy else "FLOWACPC") + (" " + m.group(1).decode().strip() if m else "")
        self.shapes = {
            "right": len(self.rights), "diversion": len(self.diversions), "reach": reaches,
            "reservoir": len(self.reservoirs), "date": len(self.dates)}
        self.daily = list(daily)

    def empty(self, name):
        """The value of a stopped scenario: fill (no number)."""
        dim = name.split("_", 1)[0]
        if name.startswith("daily_"):
            station = sweep_run.DAILY[name[6:]][1]
            return np.full((self.shapes["date"], self.shapes[station]), np.nan)
        integer = name in INTEGER_VALUES
        return np.full(self.shapes[dim], -1, np.int32) if integer else np.full(self.shapes[dim], np.nan)


VALUE_NAMES = ("right_days_in_season", "right_days_full", "right_days_short", "right_shortage_volume",
               "right_first_short_day", "right_last_short_day", "right_reliability",
               "diversion_season_diverted", "diversion_storage_used",
               "reach_natural_flow_min", "reach_natural_flow_mean", "reach_days_priority_cut",
               "reservoir_content_last_day")


INTEGER_VALUES = ("right_days_in_season", "right_days_full", "right_days_short", "right_first_short_day",
                  "right_last_short_day", "reach_days_priority_cut")


def _atomic(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, path)
    _sync_dir(os.path.dirname(path))


def _sync_dir(folder):
    try:
        fd = os.open(folder or ".", os.O_RDONLY)
    except OSError:
        return
    try:
        os.fsync(fd)
    except OSError:
        pass
    finally:
        os.close(fd)


class _Pieces:
    """The results as they come, written in pieces: each a whole .npz or absent."""

    def __init__(self, out, coords, session, names):
        self.folder = os.path.join(out, PIECES)
        os.makedirs(self.folder, exist_ok=True)
        self.coords, self.session, self.names = coords, session, names
        self.buffer, self.count = [], len([n for n in os.listdir(self.folder) if n.endswith(".npz")])

    def add(self, r):
        self.buffer.append(r)

    def flush(self):
        if not self.buffer:
            return
        rows = self.buffer
        data = {"index": np.array([r["index"] for r in rows], np.int64),
                "status": np.array([r["status"] for r in rows], dtype="U"),
                "host": np.array([r["host"] for r in rows], dtype="U"),
                "pid": np.array([r["pid"] for r in rows], np.int64),
                "started": np.array([r["started"] for r in rows], np.float64),
                "seconds": np.array([r["seconds"] for r in rows], np.float64),
                "session": np.full(len(rows), self.session, np.int64)}
        for name in self.names:
            data[name] = np.stack([r["values"][name] if r["values"] is not None else self.coords.empty(name)
                                   for r in rows])
        buf = io.BytesIO()
        np.savez(buf, **data)
        self.count += 1
        _atomic(os.path.join(self.folder, "piece-%06d.npz" % self.count), buf.getvalue())
        self.buffer = []


def _read_pieces(out):
    folder = os.path.join(out, PIECES)
    pieces = []
    for n in sorted(os.listdir(folder)) if os.path.isdir(folder) else ():
        if n.endswith(".npz"):
            with np.load(os.path.join(folder, n), allow_pickle=False) as z:
                pieces.append({k: z[k] for k in z.files})
        elif n.endswith(".tmp"):  # a piece cut off by a stop: never whole
            os.remove(os.path.join(folder, n))
    return pieces


class _Progress:
    def __init__(self, total, done, stream):
        self.total, self.done, self.stopped, self.stream = total, done, 0, stream
        self.start, self.ran, self.shown = time.monotonic(), 0, 0.0

    def add(self, status):
        self.done += 1
        self.ran += 1
        self.stopped += status != "ok"
        self.show()

    def show(self, final=False):
        now = time.monotonic()
        if self.stream is None or (not final and now - self.shown < 1.0):
            return
        self.shown = now
        rate = self.ran / max(now - self.start, 1e-9)
        left = (self.total - self.done) / rate if rate > 0 else float("nan")
        self.stream.write("flowac-sweep: %d/%d scenarios done, %d stopped, %.1f per second, %s left\n"
                          % (self.done, self.total, self.stopped, rate,
                             "%.0f s" % left if left == left else "?"))
        self.stream.flush()


def _write_folder(out, name, texts, answers):
    folders = os.path.join(out, "folders")
    os.makedirs(folders, exist_ok=True)
    final = os.path.join(folders, name)
    tmp = os.path.join(folders, "." + name + ".tmp")
    for p in (tmp, final):
        if os.path.exists(p):  # written by this sweep before a stop, its piece not
            shutil.rmtree(p)
    os.makedirs(tmp)
    for n in INPUT_FILES:
        with open(os.path.join(tmp, n), "xb") as f:
            f.write(texts[n])
    with open(os.path.join(tmp, "answers"), "x") as f:
        f.write("".join(a + "\n" for a in answers))
    os.rename(tmp, final)


def sweep(manifest, out, workers=None, scheduler=None, folders=False, daily=(), resume=False,
          progress=sys.stderr, piece_size=64, piece_seconds=2.0):
    """Runs the manifest's scenarios and writes OUT (see the module's help). Returns the path of
    OUT/sweep.nc. Raises ManifestError (naming the manifest's line) or SweepError before any run."""
    out = os.fspath(out)
    daily = list(daily or ())
    for name in daily:
        if name not in sweep_run.DAILY:
            raise SweepError("--daily: %r is not a value of the results file's D, R or F records (%s)"
                             % (name, ", ".join(sweep_run.DAILY)))
    m = Manifest(manifest)
    state = {"fingerprint": m.fingerprint(), "daily": daily, "folders": bool(folders),
             "scenarios": len(m.scenarios)}
    state_path = os.path.join(out, STATE)
    coords = _Coordinates(m, daily)  # the base run: a base that stops is refused before OUT is made
    if resume:
        if not os.path.isfile(state_path):
            raise SweepError("%s: not a sweep's output folder (no %s): nothing to resume" % (out, STATE))
        with open(state_path) as f:
            before = json.load(f)
        if before["fingerprint"] != state["fingerprint"]:
            raise SweepError("%s: the manifest %s or its base folder %s changed since the sweep began: "
                             "refused (start a new sweep in a new folder)" % (out, manifest, m.base))
        if before["daily"] != daily or before["folders"] != bool(folders):
            raise SweepError("%s: the sweep began with --daily %s%s: resume it with the same options"
                             % (out, ",".join(before["daily"]) or "(none)", " --folders" if before["folders"] else ""))
        session = before.get("session", 1) + 1
        if os.path.exists(os.path.join(out, "sweep.nc")):
            if progress is not None:
                progress.write("flowac-sweep: %s: finished already (its sweep.nc is written)\n" % out)
            return os.path.join(out, "sweep.nc")
    else:
        try:
            os.mkdir(out)
        except FileExistsError:
            raise SweepError("%s: exists already; it was left untouched (give a new folder, or --resume)" % out)
        session = 1
    state["session"] = session
    _atomic(state_path, json.dumps(state, indent=1).encode())
    names = list(VALUE_NAMES) + ["daily_" + n for n in daily]
    pieces = _read_pieces(out)
    done = set(int(i) for p in pieces for i in p["index"])
    todo = [(k, s) for k, s in enumerate(m.scenarios) if k not in done]
    writer = _Pieces(out, coords, session, names)
    shown = _Progress(len(m.scenarios), len(done), progress)
    texts = m.season.texts()
    payload = ({n: texts[n] for n in INPUT_FILES}, m.legacy, m.answers, daily, bool(folders), _fields())
    last = time.monotonic()

    def take(r):
        nonlocal last
        if folders and r["texts"] is not None:
            _write_folder(out, r["name"], r["texts"], m.answers)
        r["texts"] = None
        writer.add(r)
        shown.add(r["status"])
        if len(writer.buffer) >= piece_size or time.monotonic() - last >= piece_seconds:
            writer.flush()
            last = time.monotonic()

    try:
        if todo:
            if scheduler:
                _on_dask(scheduler, payload, state["fingerprint"], todo, take)
            else:
                _on_processes(workers, payload, todo, take)
    finally:
        writer.flush()  # the results in hand are kept, also when the sweep is stopped
    shown.show(final=True)
    from . import sweep_output
    pieces = _read_pieces(out)
    return sweep_output.write_all(out, m, coords, names, pieces, daily)


def _on_processes(workers, payload, todo, take):
    n = workers or os.cpu_count() or 1
    n = max(1, min(n, len(todo)))
    context = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(n, mp_context=context, initializer=_local_start,
                                                initargs=(payload,)) as pool:
        futures = [pool.submit(_local_task, k, _plain(s)) for k, s in todo]
        try:
            for f in concurrent.futures.as_completed(futures):
                try:
                    r = f.result()
                except concurrent.futures.process.BrokenProcessPool as e:
                    raise SweepError("a worker process ended unexpectedly (%s); the scenarios done are kept: "
                                     "--resume goes on" % e)
                take(r)
        except BaseException:
            for f in futures:
                f.cancel()
            raise


def _on_dask(address, payload, fingerprint, todo, take):
    try:
        from distributed import Client, as_completed
    except ImportError:
        raise SweepError("--scheduler needs Dask's distributed (Debian: python3-distributed)")
    try:
        client = Client(address, timeout=20)
    except (OSError, TimeoutError) as e:
        raise SweepError("%s: no Dask scheduler answers there (%s)" % (address, e))
    try:
        # the base season once to every worker, as one piece of data (not a future per file)
        [shared] = client.scatter([payload], broadcast=True, hash=False)
        key = fingerprint[:16]
        futures = [client.submit(_dask_task, shared, key, k, _plain(s), pure=False,
                                 key="flowac-sweep-%s-%d" % (key, k)) for k, s in todo]
        for f in as_completed(futures):
            try:
                r = f.result()
            except Exception as e:  # noqa: BLE001  (a task that failed on every worker it was given)
                raise SweepError("%s: a scenario's task failed on the cluster (%s: %s); the scenarios done are "
                                 "kept: --resume goes on. Can the workers import flowac?"
                                 % (address, type(e).__name__, e))
            take(r)
            f.release()
    finally:
        client.close()


# ---- the command ----

USAGE = """flowac-sweep MANIFEST OUT [--workers N] [--scheduler ADDRESS] [--folders] [--daily NAMES] [--resume]

Runs the scenarios of MANIFEST (a TOML file: base, answers, legacy, [[scenario]] tables and a
[sample]) on the base season in memory, and writes OUT (a new folder):
  sweep.nc      NetCDF-4 (CF conventions): per scenario and right, diversion, reach, reservoir
  log.csv       where and how long each scenario ran
  summary.csv   per right in priority order: share of scenarios short, shortage percentiles
  index.html    the summary with exceedance curves and, for a sample, rank correlations
  folders/NAME  with --folders: each scenario's inputs, for the program to run again

  --workers N          N local worker processes (default: the machine's cores)
  --scheduler ADDRESS  a running Dask scheduler (tcp://HOST:PORT) instead of local workers
  --daily NAMES        also the results file's values of every day, e.g. divCfs,reachNaturalFlow
  --folders            write each scenario's working folder under OUT/folders/
  --resume             go on with a sweep that was stopped (OUT exists): only scenarios not done

Exit status: 0 when the sweep is written (stopped scenarios are recorded in it), 1 when it
cannot start or go on, 2 for a wrong command line.
"""


class _Parser(argparse.ArgumentParser):
    def error(self, message):
        sys.stderr.write("flowac-sweep: %s\n(flowac-sweep --help tells how to use it)\n" % message)
        sys.exit(2)


def version():
    return "flowac-sweep 1.0"


def main(argv=None):
    p = _Parser(prog="flowac-sweep", usage=USAGE, add_help=False)
    p.add_argument("manifest", nargs="?")
    p.add_argument("out", nargs="?")
    p.add_argument("--workers", type=int)
    p.add_argument("--scheduler")
    p.add_argument("--folders", action="store_true")
    p.add_argument("--daily", default="")
    p.add_argument("--resume", action="store_true")
    p.add_argument("-h", "--help", action="store_true")
    p.add_argument("--version", action="store_true")
    a = p.parse_args(argv)
    if a.help:
        sys.stdout.write(USAGE)
        return 0
    if a.version:
        print(version())
        return 0
    if not a.manifest or not a.out:
        p.error("give MANIFEST and OUT")
    if a.workers is not None and a.workers < 1:
        p.error("--workers: 1 or more")
    if a.workers is not None and a.scheduler:
        p.error("--workers and --scheduler: one or the other")
    daily = [n for n in a.daily.split(",") if n]
    try:
        path = sweep(a.manifest, a.out, workers=a.workers, scheduler=a.scheduler, folders=a.folders, daily=daily,
                     resume=a.resume)
    except (ManifestError, SweepError) as e:
        sys.stderr.write("%s\n" % e)
        return 1
    except KeyboardInterrupt:
        sys.stderr.write("flowac-sweep: interrupted; the scenarios done are kept (--resume goes on)\n")
        return 1
    sys.stderr.write("flowac-sweep: wrote %s\n" % path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
