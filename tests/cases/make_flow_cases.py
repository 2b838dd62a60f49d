#!/usr/bin/env python3
"""Writes the input files and console answers of the end-to-end flow-accounting cases
tests/cases/flowacpc-*/ and flowac-*/ that are built on the small test basin below.

    make_flow_cases.py [--cases TESTS/CASES] [--check] [NAME ...]

Only the inputs are written (each case's README.md and expected/ are kept); the expected files
are then recorded with tests/cases/run_cases.py --write and checked by hand. The values are
fixed (no randomness), so running this again gives the same files; --check writes nothing and
fails when a case folder's inputs differ from what the generator makes.

The basin: reaches 1 -> 2 -> 3 (gauges 13185000, 13186000, 13190500), reservoir 3 in reach 2,
reservoirs 1 and 2 in no reach (their data are read, their change is never booked), and up to
nine diversions whose types come from their rights.
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts", "lib"))
import basin  # noqa: E402  (the control file and the diversion list from their parts)
import formats  # noqa: E402  (the layouts of the files, from formats/)

RTS, HSF, HSD, HSR = formats.flow_inputs()[2:]
GAUGES = {1: 13185000, 2: 13186000, 3: 13190500}
RES_STATIONS = [13190000, 13194000, 13201500, 13203550]


SEASON = formats.record("FLOSYS.IND", "group of totals")
ALD = formats.record("FLOWAC.ALD", "diversion")
ALR = formats.record("FLOWAC.ALR", "reservoir")
ALM = formats.record("FLOWAC.ALM", "system")


def f10(values):
    """A group of totals of a season file (a group of 0 takes no line)."""
    return SEASON.line(*values) if values else ""


# The diversions of the basin: number, reach, name. Their types are set by their rights.
DIVERSIONS = {
    "ALDER":  (13190100, 1, "ALDER CANAL"),
    "BIRCH":  (13190200, 1, "BIRCH DITCH"),
    "CEDAR":  (13195000, 2, "CEDAR CANAL"),
    "USBR":   (13199924, 2, "USBR POOL"),        # key diversion 25 of the current build
    "FGA":    (13201990, 2, "FISH GAME A"),      # key diversion 11
    "FGB":    (13201991, 2, "FISH GAME B"),      # key diversion 12
    "K33":    (13199801, 2, "NORTH LATERAL"),    # key diversion 33 of the current build
    "FILL":   (13203300, 2, "LOWER LAKE FILL"),  # carries the storage-right rights
    "K26":    (13203760, 2, "RETURN CANAL"),     # key diversion 26, canal of credit right 1
    "DELTA":  (13207000, 3, "DELTA DITCH"),
    "ELM":    (13208000, 3, "ELM CANAL"),
}


def right(year, month, day, cfs, div, rtype=0, volume=0, start=0, end=0):
    return RTS.line(year, month, day, float(cfs), DIVERSIONS[div][0], 0, rtype, volume, start, end)


def case_files(c):
    """The files of one case from its settings c (a dict, see CASES)."""
    divs = c["divs"]
    nres = c.get("reservoirs", 3)
    legacy = c.get("legacy", False)
    srights = c.get("storageRights", 6 if legacy else 7)
    keys = 24 if legacy else 33
    days = c["days"]                       # list of date keys of the measured days
    g1 = [len(divs), 3, len(c["rights"]), 3, 2, 0, nres, 0, 0, c["interval"], srights, 0,
          c.get("full", 0), keys, 3, 0]
    g1b = [c.get("listing", 0), c.get("projected", 0), c.get("short", 0)]
    ind = basin.control_file(
        g1 + g1b, report_streams=c["streams"], reach_below=[2, 3, 0], processing_order=[1, 2, 3],
        reservoir_of_reach=[0, 3 if nres >= 3 else 0, 0], averaging_days=c.get("avgDays", [1, 3, 5]),
        reach_kinds=[0, 0, 0], gauged_reaches=[1, 2, 3], flow_lags=[0, 0, 0], diversion_lags=[0, 0, 0],
        reservoir_lags=[0] * nres, reach_names=["HEADWATER REACH", "MILL REACH", "LOWER REACH"],
        reservoir_names=["UPPER LAKE", "HILL LAKE", "LOWER LAKE", "POND"][:nres])
    files = {"FLOWAC.IND": ind}
    files["FLOWAC.DPL"] = basin.diversion_list((DIVERSIONS[d][0], DIVERSIONS[d][1], 0, DIVERSIONS[d][2]) for d in divs)
    files["FLOWAC.RTS"] = "".join(c["rights"])

    # Daily files: flows, then the diversions of the types read on each day, then reservoirs.
    hsf = hsd = hsr = ""
    types = c["types"]
    for i, key in enumerate(days):
        for r in (1, 2, 3):
            hsf += HSF.line(GAUGES[r], None, key // 1000, key % 1000, c["flow"](r, i + 1))
        doy = key % 1000
        leap = (key // 1000) % 4 == 0
        season = (92 if leap else 91) <= doy <= (289 if leap else 288)
        for d in divs:
            if season and (types[d] > 0 or types[d] == -1):
                continue
            v = c["div"](d, i + 1)
            if v is not None:
                hsd += HSD.line(DIVERSIONS[d][0], None, key, v)
        for k in range(nres):
            content, evap = c["res"](k + 1, i + 1)
            hsr += HSR.line(RES_STATIONS[k], None, key, content, formats.Decimals(evap, 2), formats.Decimals(0.0, 2))
    files.update({"FLOWAC.HSF": hsf, "FLOWAC.HSD": hsd, "FLOWAC.HSR": hsr})

    # Season files (answers Y Y Y) or carried-over files dated day 4 (answer N).
    day4 = days[3]
    files["FLOSYS.IND"] = (f10([500.0 + 10 * k for k in range(nres)]) + f10(c.get("ytd", [1000.0, 200.0, 3000.0, 40.0, 0.0]))
                           + f10(c["stored"][:7 if c.get("answers") == "N\n" else srights]))
    files["FLOCAN.IND"] = f10([c.get("remaining", {}).get(d, 100.0) for d in divs])
    one = lambda v: formats.Decimals(v, 1)  # noqa: E731  (the totals as typed, with one decimal)
    files["FLOWAC.ALD"] = "".join(ALD.line(DIVERSIONS[d][0], None, day4, one(10.0), one(c.get("remaining", {}).get(d, 100.0)))
                                  for d in divs)
    files["FLOWAC.ALR"] = "".join(ALR.line(RES_STATIONS[k], None, day4, one(500.0 + 10 * k)) for k in range(nres))
    st = c["stored"]
    alm2 = c.get("alm2", st[5:7])
    files["FLOWAC.ALM"] = (ALM.line(99999901, "M", day4, *st[:5]) + ALM.line(99999902, "M", day4, *alm2)
                           + ALM.line(99999903, "M", day4, *c.get("ytd", [1000.0, 200.0, 3000.0, 40.0, 0.0])))
    files["answers"] = c.get("answers", "Y\nY\nY\n")
    return files


def steady_flow(base):
    """Gauge flows rising by a cfs or two a day; reach 2 gains from its side valley."""
    return lambda r, d: {1: base + d, 2: base + 14 + 2 * d, 3: base + 22 + d}[r]


def lake(content3, step3):
    """Reservoir contents: 1 and 2 constant, reservoir 3 rising by step3 AF a day; evaporation
    reading -0.20 inch (reservoir 2's reading serves 1 to 3)."""
    return lambda k, d: ({1: 120000, 2: 45000, 3: content3 + step3 * d, 4: 500}[k], -0.20)


def days_from(key, n):
    return [key + i for i in range(n)]


ALL_TYPES0 = {d: 0 for d in DIVERSIONS}

# Rights: senior canals, a pair of one date on reaches 2 and 3, the fill of storage right 4
# (reservoir 3), a volume-limited right, an operational right, juniors.
STANDARD_RIGHTS = [
    ("ALDER", right(1865, 3, 15, 12.0, "ALDER")),
    ("CEDAR", right(1870, 4, 1, 6.0, "CEDAR")),
    ("DELTA", right(1870, 4, 1, 4.0, "DELTA")),
    ("FILL", right(1880, 6, 1, 80.0, "FILL", rtype=4)),
    ("BIRCH", right(1885, 5, 10, 5.0, "BIRCH", volume=30)),
    ("ELM", right(1890, 7, 4, 3.0, "ELM", rtype=-2)),
    ("ALDER", right(1900, 1, 1, 20.0, "ALDER")),
    ("CEDAR", right(1905, 6, 1, 15.0, "CEDAR")),
]


def rights_for(divs, extra=()):
    """The standard rights of the case's diversions with some more, in priority order."""
    rights = [r for d, r in STANDARD_RIGHTS if d in divs] + list(extra)
    return sorted(rights, key=lambda r: tuple(int(RTS.value(v, r)) for v in ("year", "month", "day")))


def standard_divs(d, i):
    return {"ALDER": 18 + i, "BIRCH": 6, "CEDAR": 25 - i, "DELTA": 10 + (i % 3), "ELM": 4,
            "USBR": 3, "FGA": 5, "FGB": 2, "FILL": 0, "K26": 7, "K33": 2}[d]


def types_of(rights_types):
    t = dict(ALL_TYPES0)
    t.update(rights_types)
    return t


STANDARD_TYPES = types_of({"FILL": 4, "ELM": -2})
STORED7 = [150000.0, 11600.0, 300000.0, 100000.0, 200.0, 20000.0, 0.0]


def case(divs, **c):
    c.setdefault("types", STANDARD_TYPES)
    c.setdefault("rights", rights_for(divs))
    c.setdefault("flow", steady_flow(8))
    c.setdefault("div", standard_divs)
    c.setdefault("res", lake(60000, 20))
    c.setdefault("stored", STORED7)
    return dict(divs=divs, **c)


SIX = ["ALDER", "BIRCH", "CEDAR", "FILL", "DELTA", "ELM"]

CASES = {
    # Lead-in, eight measured days and two projected days; streams 2 and 3, stream 3 only after
    # day 8 - 3; the full diversion table; carried-over totals (answer N); no listing.
    "flowacpc-period-two-streams-projected": case(
        SIX, days=days_from(2011176, 8), projected=2, short=3, streams=[2, 3, 0], interval=3,
        full=1, answers="N\n"),
    # Storage sections with two streams that receive every day (2 and 9), ten measured days.
    # Interval 0: only day 5 and day 10; compact table of seven entries.
    "flowacpc-storage-interval-0": case(
        ["ALDER", "BIRCH", "CEDAR", "USBR", "FGA", "FILL", "DELTA", "ELM"],
        days=days_from(2011186, 10), streams=[2, 9, 0], interval=0),
    # Interval 1: every reach table; compact table of three entries.
    "flowacpc-storage-interval-1": case(
        ["ALDER", "CEDAR", "FILL", "DELTA"], days=days_from(2011186, 10), streams=[2, 9, 0],
        interval=1),
    # Interval 4: day 5 on both streams, then every second day on stream 9; day 7 diverts
    # nothing, so its due section is not written and the counter starts again; one entry.
    "flowacpc-storage-interval-4": case(
        ["ALDER", "FILL"], days=days_from(2011186, 10), streams=[2, 9, 0], interval=4,
        div=lambda d, i: 0 if i == 7 else standard_divs(d, i)),
    # Off season (27 October to 5 November): every diversion is read, none is of type 0 or -2,
    # so the compact table has no entries; the whole results file is listed.
    "flowacpc-off-season-no-compact-entries-listing": case(
        ["FILL", "ELM"], types=types_of({"FILL": 4, "ELM": -1}), days=days_from(2011300, 10),
        rights=[right(1880, 6, 1, 80.0, "FILL", rtype=4), right(1890, 7, 4, 3.0, "ELM", rtype=-1)],
        div=lambda d, i: {"FILL": 7, "ELM": 4}[d], streams=[2, 0, 0], interval=0, listing=1000),
    # A period through 15 August (day of year 227 = day 6): the storage rights are emptied and
    # the early-season fill recorded; the full table; a listing of two records.
    "flowacpc-day-227": case(
        SIX, days=days_from(2011222, 10), streams=[2, 0, 0], interval=1, full=1, listing=1),
}

# The same period in both builds: carried-over totals whose second system record holds two
# values (storage right 6 full for the legacy build's 44004 AF, and 5 AF under right 7), a
# credit right dated 1800-01-02 on key diversion 26, key diversions 11, 12, 25 and 33 with
# flows on 29 June to 1 July (the draw on storage right 4), a compact table of eight entries,
# the whole results file listed. The control files differ only where the builds' limits do:
# keyDiversionCount 33 / 24 and storageRightCount 7 / 6.
BOTH = ["ALDER", "CEDAR", "K33", "USBR", "FGA", "FGB", "FILL", "K26", "DELTA"]
for name, legacy in (("flowacpc-both-builds", False), ("flowac-both-builds", True)):
    CASES[name] = case(
        BOTH, legacy=legacy, days=days_from(2011176, 10), streams=[2, 0, 0], interval=2,
        listing=1000, answers="N\n",
        rights=rights_for(BOTH, [right(1800, 1, 2, 3.7, "K26"), right(1875, 5, 1, 6.0, "K26")]),
        stored=[150000.0, 11600.0, 300000.0, 100000.0, 200.0, 44004.0, 5.0])

# The end-of-day storage rule: storage right 6 (41351 AF) full from the season files while
# storage right 4 accrues in reservoir 3, so every day ends with the note and key diversions
# 11, 12 and 25 lose their accounts; stream 3 receives only the last day's pages (short 1) but
# the note on every day.
CASES["flowacpc-storage-note"] = case(
    ["ALDER", "CEDAR", "USBR", "FGA", "FGB", "FILL", "DELTA"],
    rights=rights_for(["ALDER", "CEDAR", "FILL", "DELTA"], [right(1882, 1, 1, 50.0, "FILL", rtype=6)]),
    days=days_from(2011190, 10), streams=[2, 3, 0], short=1, interval=5,
    remaining={"USBR": 400.0, "FGA": 500.0, "FGB": 300.0},
    stored=[150000.0, 11600.0, 300000.0, 100000.0, 200.0, 41351.0, 0.0])

# The same with streams 2, 0, 3: stream 3 still gets day 10's pages, but the note goes only to
# the streams before the first entry of 0 or less, so only to stream 2.
CASES["flowacpc-storage-note-streams-2-0-3"] = dict(CASES["flowacpc-storage-note"], streams=[2, 0, 3])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--cases", default=HERE)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    stale = 0
    for name in args.names or sorted(CASES):
        folder = os.path.join(args.cases, name)
        if args.check:
            for f, text in case_files(CASES[name]).items():
                path = os.path.join(folder, f)
                if not os.path.exists(path) or open(path).read() != text:
                    print(f"{name}/{f} is not what the generator makes")
                    stale += 1
            continue
        os.makedirs(folder, exist_ok=True)
        for f, text in case_files(CASES[name]).items():
            with open(os.path.join(folder, f), "w") as out:
                out.write(text)
        print("wrote", name)
    sys.exit(1 if stale else 0)


main()
