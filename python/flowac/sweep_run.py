"""One scenario of a sweep: its changes applied to a copy of the base season, the run in memory,
and what the sweep keeps of it (per right, diversion, reach and reservoir; the daily values
asked for). The base season is read once per worker process and kept."""
import datetime
import math
import os
import socket
import time

import numpy as np

from . import Season, InputError, _date
from .sweep_manifest import MISSING, fit

ACRE_FEET_PER_CFS_DAY = 1.9835
WITHIN_THE_RESULTS = 0.05  # a take this close to what was asked is the full amount (the results' 0.1)
OWN_LIMITS = ("ownVolume", "storageRightFull")  # short by a limit of its own, not for want of water
RUN_DATE = datetime.date(2000, 1, 1)  # the reports' headings (no report is kept)

# The results-file values --daily may name, by record: the table of the Result and the station's
# dimension.
DAILY = {}
for _name in ("divCfs", "divStorageCfs", "divStorageUsedToDate", "divStorageRemaining", "divDivertedToDate"):
    DAILY[_name] = ("diversions", "diversion")
for _name in ("reservoirEvapToDate", "reservoirEvapCfs", "reservoirAccrualCfs", "reservoirStoredTotal",
              "reservoirContent"):
    DAILY[_name] = ("reservoirs", "reservoir")
for _name in ("reachNaturalFlow", "reachActualFlow", "reachStoredFlow", "reachGain", "lastRightDate"):
    DAILY[_name] = ("reaches", "reach")


def keep_freed_memory():
    """A worker keeps the memory a run frees for the next run (glibc's malloc would otherwise give
    each run's tens of MB of outputs back to the system, and fault them in again at the next run:
    on some machines most of a scenario's time). Once per worker process; elsewhere nothing."""
    try:
        import ctypes
        libc = ctypes.CDLL("libc.so.6")
    except OSError:
        return
    M_TRIM_THRESHOLD, M_MMAP_THRESHOLD = -1, -3
    libc.mallopt(M_MMAP_THRESHOLD, 32 * 2 ** 20)  # glibc's largest: 32 MB
    libc.mallopt(M_TRIM_THRESHOLD, 2 ** 30)


def copy_season(base):
    """A copy of the base season that shares its unchanged tables: a scenario replaces the tables
    it changes by copies (the base is never changed)."""
    s = Season.__new__(Season)
    s.__dict__.update(base.__dict__)
    s.control = dict(base.control)
    return s


def _scaled(table, column, factor, rows=None):
    """table with `column` times factor (in `rows`, a mask), each value rounded to what its field
    holds; the markers of a missing reading (9000000 or more) left as they are."""
    t = table.copy()
    v = t[column].to_numpy(dtype=np.float64)
    change = v < MISSING
    if rows is not None:
        change &= rows
    new = v.copy()
    new[change] = v[change] * factor
    t[column] = new
    return t


def _fit_column(table, column, field):
    """The changed values of a column rounded to what its field holds (kind, width, decimals)."""
    _n, _f, _l, _line, kind, w, d = field
    v = table[column].to_numpy(dtype=np.float64)
    out = v.copy()
    for k in np.nonzero(np.isfinite(v))[0]:
        held = fit(float(v[k]), kind, w, d)
        out[k] = held if held is not None else v[k]
    table[column] = out


def apply(base, scenario, fields):
    """The season of a scenario: the base's inputs with the scenario's changes, each value as its
    field holds it. `fields`: {(file, field name): (name, first, last, line, kind, width, d)}."""
    s = copy_season(base)
    if "flows" in scenario or "flows_by_gauge" in scenario:
        t = s.flows.copy()
        if "flows" in scenario:
            t = _scaled(t, "flow", scenario["flows"])
        for g, f in scenario.get("flows_by_gauge", {}).items():
            t = _scaled(t, "flow", f, (t["gauge"] == g).to_numpy())
        changed = t["flow"].to_numpy() != base.flows["flow"].to_numpy()
        _fit_changed(t, "flow", fields[("FLOWAC.HSF", "flow")], changed)
        s.flows = t
    if "diversions" in scenario:
        t = _scaled(s.diversion_days, "diversion", scenario["diversions"])
        changed = t["diversion"].to_numpy() != base.diversion_days["diversion"].to_numpy()
        _fit_changed(t, "diversion", fields[("FLOWAC.HSD", "diversion")], changed)
        s.diversion_days = t
    if "reservoir_contents" in scenario:
        days = s.reservoir_days
        first = (days["dateKey"] == days["dateKey"].iloc[0]).to_numpy() if len(days) else None
        if first is not None:
            t = _scaled(days, "content", scenario["reservoir_contents"], first)
            changed = t["content"].to_numpy() != days["content"].to_numpy()
            _fit_changed(t, "content", fields[("FLOWAC.HSR", "content")], changed)
            s.reservoir_days = t
    if "rights" in scenario:
        t = s.rights.copy()
        for n, values in scenario["rights"].items():
            for name, v in values.items():
                if isinstance(v, float) and t[name].dtype.kind == "i":
                    t[name] = t[name].astype(np.float64)
                t.loc[n - 1, name] = v
        s.rights = t
    removed = scenario.get("remove_rights")
    if removed:
        s.control["rightCount"] = int(s.control["rightCount"]) - len(removed)
        texts = s.texts()
        lines = texts["FLOWAC.RTS"].split(b"\n")
        gone = set(n - 1 for n in removed)
        texts["FLOWAC.RTS"] = b"\n".join(l for k, l in enumerate(lines) if k not in gone)
        s = Season(texts, legacy=base.legacy)
    return s


def _fit_changed(table, column, field, changed):
    _n, _f, _l, _line, kind, w, d = field
    v = table[column].to_numpy(dtype=np.float64).copy()
    for k in np.nonzero(changed)[0]:
        held = fit(float(v[k]), kind, w, d)
        if held is None:
            raise ValueError("%s: %r does not fit in its field" % (column, v[k]))
        v[k] = held
    table[column] = v


class Base:
    """What the workers of a sweep share: the base season read once, its coordinates, the
    options."""

    def __init__(self, texts, legacy, answers, daily, folders, fields):
        self.season = Season(texts, legacy=legacy)
        self.legacy, self.answers, self.daily, self.folders, self.fields = legacy, answers, daily, folders, fields
        rights = self.season.rights
        self.rights = len(rights)
        self.divisions = self.season.diversions["divNumber"].to_numpy()
        self.lags = reach_div_lags(texts["FLOWAC.IND"], int(self.season.control["reachCount"]))


def reach_div_lags(ind, reach_count):
    """reachDivLag of each reach (index 1 to reachCount; 0 at 0): FLOWAC.IND's group 10, after
    group 1 (19 values) and the groups before it, each group on lines of 16 values (16I5)."""
    lines = ind.decode("latin-1").split("\n")
    at = 2  # group 1: two lines
    lags = [0] * (reach_count + 1)
    counts = [3] + [reach_count] * 5  # groups 2 to 7
    for c in counts:
        at += max(1, math.ceil(c / 16)) if c else 0
    # group 8: flowStationCount values, group 9: reachCount values
    flow_stations = _int(lines[0][70:75]) if lines else 0
    at += math.ceil(flow_stations / 16) if flow_stations else 0
    at += math.ceil(reach_count / 16) if reach_count else 0
    values = []
    for line in lines[at:at + math.ceil(reach_count / 16)]:
        values += [_int(line[k:k + 5]) for k in range(0, 80, 5)]
    for r in range(1, reach_count + 1):
        lags[r] = values[r - 1] if r - 1 < len(values) else 0
    return lags


def _int(text):
    t = text.strip()
    try:
        return int(t) if t else 0
    except ValueError:
        return 0


_BASES = {}  # key: Base, one per process


def base_of(key, make):
    if key not in _BASES:
        if not _BASES:
            keep_freed_memory()
        _BASES.clear()
        _BASES[key] = make()
    return _BASES[key]


def _day_of_year(key):
    return key % 1000


def _is_leap(y):
    return y % 4 == 0 and (y % 100 != 0 or y % 400 == 0)


def _in_season(season, base_lags, days, day_keys, last_day):
    """Whether each right (rows) is in season on each period day (columns): its window on the
    non-leap day of year of the day its diversions are read (the day plus its reach's lag)."""
    rights = season.rights
    start = rights["rightSeasonStart"].to_numpy(dtype=np.int64)
    end = rights["rightSeasonEnd"].to_numpy(dtype=np.int64)
    windowed = (start > 0) | (end > 0)
    out = np.ones((len(rights), len(days)), dtype=bool)
    if not windowed.any():
        return out
    div_numbers = season.diversions["divNumber"].to_numpy()
    div_reach = season.diversions["divReach"].to_numpy()
    position = {}
    for k, n in enumerate(div_numbers):
        position.setdefault(int(n), k)
    # the non-leap day of year of each day plus a lag (the period's days are consecutive days)
    first = np.datetime64(_iso(day_keys[0]), "D")
    leap = np.array([_is_leap(int(k) // 1000) for k in day_keys])
    doys = {}

    def doy_of(lag):
        if lag not in doys:
            d = days + lag
            dates = first + (d - days[0]).astype("timedelta64[D]")
            years = dates.astype("datetime64[Y]")
            doy = (dates - years.astype("datetime64[D]")).astype(np.int64) + 1
            doy = np.where(leap & (doy > 59), doy - 1, doy)
            doys[lag] = np.where((d < 1) | (d > 366) | (d > last_day), 0, doy)
        return doys[lag]

    numbers = rights["rightDivNo"].to_numpy()
    for i in np.nonzero(windowed)[0]:
        k = position.get(int(numbers[i]))
        r = max(int(div_reach[k]), 0) if k is not None else 0
        doy = doy_of(base_lags[r] if 1 <= r < len(base_lags) else 0)
        s, e = start[i], end[i]
        out[i] = ~((doy < s) | (doy > e)) if s <= e else ~((e < doy) & (doy < s))
    return out


def _iso(key):
    y, doy = divmod(int(key), 1000)
    return (datetime.date(y, 1, 1) + datetime.timedelta(doy - 1)).isoformat()


_RESULT_COLUMNS = {}


def _result_columns(kind):
    """{field name: (its column in the run's row of values, whether a whole number)} of the
    results file's record `kind` (D, R, F or M): its numeric fields after the station and the
    date key."""
    if kind not in _RESULT_COLUMNS:
        from . import _definitions
        columns, numbers = {}, 0
        for name, _first, _last, _line, field, _w, _d in _definitions()[("FLOWAC.NAL", kind)]["fields"]:
            if field == "A":
                continue
            if numbers >= 2:
                columns[name] = (numbers - 2, field == "I")
            numbers += 1
        _RESULT_COLUMNS[kind] = columns
    return _RESULT_COLUMNS[kind]


class _Records:
    """One kind of the results file's records straight from the run's arrays: the date keys and
    each value as the results' tables give it (a whole-number field as an integer)."""

    def __init__(self, kind, records):
        self._columns = _result_columns(kind)
        self.ids, self.keys, self._values = records[kind]

    def __len__(self):
        return len(self.keys)

    def __getitem__(self, name):
        at, whole = self._columns[name]
        v = self._values[:, at]
        return v.astype(np.int64) if whole else v


def measure(base, season, result, kept):
    """The sweep's values of one run. `kept`: the base's right line of each of the season's
    rights (a removed right has none). Returns {name: array} over the base's stations, worked out
    from the run's arrays (its takes and results' records) without the result's tables."""
    t = result._output.takes()
    records = result._output.results()
    day = t["day"]
    key = t["dateKey"]
    right = t["right"]
    asked = t["asked"].astype(np.float64)
    taken = t["taken"].astype(np.float64)
    categories = list(result._limits)
    own = np.isin(t["limit"], [categories.index(x) for x in OWN_LIMITS if x in categories])
    measured_keys = np.unique(records["M"][1])
    last_day = int(day.max()) if len(day) else 0
    # the measured days: the first days of the period (the projected days follow them)
    keep = key <= measured_keys[-1] if len(measured_keys) else np.zeros(len(key), bool)
    day, key, right, asked, taken, own = day[keep], key[keep], right[keep], asked[keep], taken[keep], own[keep]
    if len(day) and len(measured_keys) == day[-1] - day[0] + 1 and np.all(np.diff(day) >= 0):
        days = np.arange(day[0], day[-1] + 1)  # every day accounted, in order
        at = day - day[0]
    else:
        days, at = np.unique(day, return_inverse=True)
    day_keys = np.zeros(len(days), dtype=np.int64)
    day_keys[at] = key
    n = len(season.rights)
    cell = at * (n + 1) + right
    # per right and day: asked at its first take, taken in all, the limit of its last take
    if len(cell) and np.all(cell[1:] > cell[:-1]):  # a row per right and day, in order: as the run gives them
        order = first = last = np.arange(len(cell))
        cells = cell
    else:
        order = np.argsort(cell, kind="stable")
        ordered = cell[order]
        first = np.flatnonzero(np.r_[True, ordered[1:] != ordered[:-1]]) if len(ordered) else np.zeros(0, np.int64)
        cells = ordered[first]
        last = np.r_[first[1:], len(order)] - 1
    grid_asked = np.zeros(len(days) * (n + 1))
    grid_taken = np.zeros(len(days) * (n + 1))
    grid_own = np.zeros(len(days) * (n + 1), dtype=bool)
    grid_told = np.zeros(len(days) * (n + 1), dtype=bool)
    grid_asked[cells] = asked[order[first]]
    grid_taken[:] = np.bincount(cell, weights=taken, minlength=len(days) * (n + 1))
    grid_own[cells] = own[order[last]]
    grid_told[cells] = True
    shape = (len(days), n + 1)
    a, tk, ow, told = (g.reshape(shape)[:, 1:].T for g in (grid_asked, grid_taken, grid_own, grid_told))
    takes_part = told.any(axis=1)
    in_season = _in_season(season, base.lags, days, day_keys, last_day) if len(days) else np.zeros((n, 0), bool)
    served = (tk >= a - WITHIN_THE_RESULTS) | ow
    short = in_season & ~served
    epoch = (_date(day_keys) - np.datetime64("1970-01-01", "D")).astype(np.int64) if len(days) \
        else np.zeros(0, np.int64)
    R = base.rights
    out = {
        "right_days_in_season": np.full(R, -1, np.int32),
        "right_days_full": np.full(R, -1, np.int32),
        "right_days_short": np.full(R, -1, np.int32),
        "right_shortage_volume": np.full(R, np.nan),
        "right_first_short_day": np.full(R, -1, np.int32),
        "right_last_short_day": np.full(R, -1, np.int32),
        "right_reliability": np.full(R, np.nan),
    }
    rows = np.nonzero(takes_part)[0]
    at_base = np.array([kept[i] - 1 for i in rows], dtype=np.int64)
    sel = at_base >= 0
    rows, at_base = rows[sel], at_base[sel]
    n_in = in_season[rows].sum(axis=1)
    n_short = short[rows].sum(axis=1)
    out["right_days_in_season"][at_base] = n_in
    out["right_days_full"][at_base] = n_in - n_short
    out["right_days_short"][at_base] = n_short
    out["right_shortage_volume"][at_base] = np.where(short[rows], (a - tk)[rows], 0.0).sum(axis=1) * ACRE_FEET_PER_CFS_DAY
    with np.errstate(invalid="ignore", divide="ignore"):
        out["right_reliability"][at_base] = np.where(n_in > 0, (n_in - n_short) / np.maximum(n_in, 1), np.nan)
    any_short = short[rows].any(axis=1)
    first_short = np.argmax(short[rows], axis=1)
    last_short = short.shape[1] - 1 - np.argmax(short[rows][:, ::-1], axis=1) if short.shape[1] else first_short
    if len(epoch):
        out["right_first_short_day"][at_base[any_short]] = epoch[first_short[any_short]]
        out["right_last_short_day"][at_base[any_short]] = epoch[last_short[any_short]]
    # diversions, reaches, reservoirs: from the results' records (the last measured day's totals)
    d = _Records("D", records)
    lastkey = measured_keys[-1] if len(measured_keys) else None
    lastd = d.keys == lastkey
    out["diversion_season_diverted"] = d["divDivertedToDate"][lastd].astype(np.float64)
    out["diversion_storage_used"] = d["divStorageUsedToDate"][lastd].astype(np.float64)
    f = _Records("F", records)
    reaches = int(season.control["reachCount"])
    nat = f["reachNaturalFlow"].astype(np.float64).reshape(-1, reaches) if len(f) else np.zeros((0, reaches))
    out["reach_natural_flow_min"] = nat.min(axis=0) if len(nat) else np.full(reaches, np.nan)
    out["reach_natural_flow_mean"] = nat.mean(axis=0) if len(nat) else np.full(reaches, np.nan)
    junior = _junior_date(season)
    cut = f["lastRightDate"].reshape(-1, reaches) != junior if len(f) else np.zeros((0, reaches), bool)
    out["reach_days_priority_cut"] = cut.sum(axis=0).astype(np.int32)
    rv = _Records("R", records)
    out["reservoir_content_last_day"] = rv["reservoirContent"][rv.keys == lastkey].astype(np.float64)
    for name in base.daily:
        table, _dim = DAILY[name]
        tab = _Records({"diversions": "D", "reservoirs": "R", "reaches": "F"}[table], records)
        stations = int(np.count_nonzero(tab.keys == lastkey)) if lastkey is not None else 0
        v = tab[name].astype(np.float64)
        out["daily_" + name] = v.reshape(-1, stations) if stations else v.reshape(0, 0)
    return out


def _junior_date(season):
    """The priority date of the file's last right: a reach whose last right in priority carries it
    had no cut that day."""
    r = season.rights
    if not len(r):
        return 0
    last = r.iloc[-1]
    return int(last["year"]) * 10000 + int(last["month"]) * 100 + int(last["day"])


def run_scenario(base, index, scenario):
    """One scenario: {index, name, status, values (None when stopped), texts (with --folders),
    host, pid, started, seconds}."""
    started = time.time()
    t0 = time.perf_counter()
    out = {"index": index, "name": scenario["name"], "host": socket.gethostname(), "pid": os.getpid(),
           "started": started, "values": None, "texts": None}
    try:
        season = apply(base.season, scenario, base.fields)
        if base.folders:
            out["texts"] = season.texts()
        removed = set(scenario.get("remove_rights", ()))
        kept = [n for n in range(1, base.rights + 1) if n not in removed]
        result = season.run(answers=base.answers, run_date=RUN_DATE, takes=True, files=False)
        out["values"] = measure(base, season, result, kept)
        out["status"] = "ok"
    except InputError as e:
        out["status"] = "stopped: " + _message(e)
    except ValueError as e:  # a value its field cannot hold (found before the run)
        out["status"] = "stopped: " + str(e)
    out["seconds"] = time.perf_counter() - t0
    return out


def _message(e):
    p = e.problems[0] if e.problems else None
    text = " ".join((p.message if p else str(e)).split())
    if p is not None and p.file and p.file not in text:
        text = "%s%s: %s" % (p.file, ":%d" % p.line if p.line else "", text)
    return text or "the run stopped"
