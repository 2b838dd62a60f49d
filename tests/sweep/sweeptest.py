"""What the sweep's tests share: the example season as a base folder in both builds, manifests,
the program run on a scenario's folder and its results file read back."""
import os
import shutil
import subprocess

import numpy as np

SOURCE = os.environ.get("FLOWAC_SOURCE", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BIN = os.environ.get("FLOWAC_BIN", os.path.join(SOURCE, "build", "normal"))
EPOCH = "1700000000"
INPUTS = ("FLOWAC.IND", "FLOWAC.DPL", "FLOSYS.IND", "FLOCAN.IND", "FLOWAC.RTS", "FLOWAC.HSF",
          "FLOWAC.HSD", "FLOWAC.HSR", "FLOWAC.ALD", "FLOWAC.ALR", "FLOWAC.ALM")


def example_season(folder, legacy=False):
    """The example season's first run (examples/basin, run1; the legacy build's control file)."""
    os.makedirs(folder)
    parts = ["basin", "run1"] + (["legacy/run1"] if legacy else [])
    for part in parts:
        for n in os.listdir(os.path.join(SOURCE, "examples", part)):
            shutil.copy(os.path.join(SOURCE, "examples", part, n), folder)
    return folder


def exe(legacy):
    return os.path.join(BIN, "FLOWAC" if legacy else "FLOWACPC")


def program_run(legacy, folder, work):
    """The program in a copy of a scenario's folder (its inputs and answers): (status, the
    folder, standard error)."""
    shutil.copytree(folder, work)
    answers = open(os.path.join(folder, "answers"), "rb").read()
    p = subprocess.run([exe(legacy)], cwd=work, input=answers, capture_output=True,
                       env=dict(os.environ, SOURCE_DATE_EPOCH=EPOCH))
    return p.returncode, work, p.stderr.decode("latin-1")


def results_file(path):
    """FLOWAC.NAL's records by type letter: (station, date key, [values]) in file order."""
    out = {"D": [], "R": [], "F": [], "M": []}
    for line in open(path, encoding="latin-1").read().split("\n"):
        if len(line) < 16:
            continue
        values = [float(line[k:k + 10]) for k in range(16, len(line.rstrip()), 10)]
        out[line[8]].append((int(line[:8]), int(line[9:16]), values))
    return out


def by_day(records, column):
    """A value of the records as an array (day, station)."""
    keys = sorted(set(r[1] for r in records))
    stations = len(records) // len(keys)
    return np.array([r[2][column] for r in records]).reshape(len(keys), stations), keys


def within_the_results(got, want):
    """The sweep's value against the results file's: to the file's 0.1."""
    got, want = np.asarray(got, dtype=float), np.asarray(want, dtype=float)
    return np.abs(got - want) <= 0.05 + 1e-6 * np.abs(want)


def same_values(a, b):
    """Two sweep.nc datasets hold the same values (NaN where the other has NaN)."""
    import netCDF4
    with netCDF4.Dataset(a) as x, netCDF4.Dataset(b) as y:
        assert set(x.variables) == set(y.variables)
        for name in x.variables:
            u, v = x[name][:], y[name][:]
            if u.dtype == object or v.dtype == object:
                assert list(u.ravel()) == list(v.ravel()), name
            else:
                u = np.ma.filled(u.astype(float), np.nan)
                v = np.ma.filled(v.astype(float), np.nan)
                assert np.array_equal(u, v, equal_nan=True), name
        return True
