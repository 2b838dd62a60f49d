#!/usr/bin/env python3
"""Writes the example basin: one invented irrigation year of the ULMAR RIVER (WATER DISTRICT 17).

    make-example-basin.py [--seed N] [--year Y] [--out DIR]

The example is made of
  DIR/basin/         the files every flow-accounting run shares: the diversion list FLOWAC.DPL,
                     the rights FLOWAC.RTS and the season files FLOSYS.IND and FLOCAN.IND;
  DIR/run1/, run2/   the control file FLOWAC.IND and the daily files FLOWAC.HSF, FLOWAC.HSD and
                     FLOWAC.HSR of the two runs of the season (run 2 starts four days before the
                     last day of run 1, so its day 4 is a day of run 1's results file), and empty
                     carried-over files;
  DIR/legacy/run1/, legacy/run2/
                     the legacy build's control file of each run (six storage rights, 24 key
                     diversions); its other files are those of the current build;
  DIR/storal/        the year-end files STORAL.SPA, STORAL.CRY, STORAL.UNC, the operator's part
                     of STORAL.IND (accounts.IND: the accounts' names and space) and the answers
                     of the Storal run (storal-use makes STORAL.USE and STORAL.IND from run 2's
                     results).

    make-example-basin.py --capacity current|legacy [--seed N] --out DIR

writes a capacity case instead (for the benchmarks): one run at the build's capacities and a
Storal case of 80 users, with the names and hydrology of their own.

Nothing here is a real record: the hydrology is drawn from a seeded random generator around a
spring runoff peak, so a new seed gives another plausible year.
"""
import argparse
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
import basin  # noqa: E402  (the control file and the diversion list from their parts)
import formats  # noqa: E402  (the layouts of the files, from the programs' definitions in formats/)

# Gauge numbers of reaches 1 to 26, reservoir gauges, and the key diversions, as the programs
# hold them.
FLOW_STATION = [13185000, 13186000, 13190500, 13194100, 13200000, 13202000, 13203600, 13205500,
                13206000, 13210050, 13211000, 13212500, 13213000, 13210810, 13210824, 13210831,
                13210835, 13210849, 13210980, 13210986, 13210988, 13211445, 13212550, 13212890,
                13205617, 13209450]
RES_STATION = [13190000, 13194000, 13201500, 13203550]
KEY_DIVERSION = [13205640, 13205641, 13206090, 13206092, 13209480, 13209482, 13210984, 13210989,
                 13202995, 13203000, 13201990, 13201991, 13210049, 13206205, 13206220, 13206260,
                 13206270, 13206290, 13206292, 13206295, 13208450, 13208740, 13210005, 13205643,
                 13199924, 13203760, 13204005, 13203000, 13204060, 13204020, 13205622, 13206220,
                 13199801]
CREDIT_RIGHTS = [(3.7, 13203760), (2.25, 13204005), (7.65, 13203000), (1.5, 13204060),
                 (0.3, 13204020), (11.42, 13205622), (1.03, 13203760), (2.55, 13206220)]
MONTHS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]

REACH_NAMES = [
    "HEADWATERS AT PINE FORK", "BELOW NORTH LAKE", "NORTH FORK AT ALDERMAN", "FORKS TO CARVER BRIDGE",
    "CARVER BRIDGE TO DELL", "BELOW SOUTH LAKE", "DELL TO ESTON", "BELOW MILLPOND",
    "ESTON TO FERNCROFT", "FERNCROFT GAUGE", "LOWER VALLEY AT GLENN", "LOWER VALLEY AT HARLOW",
    "LOWER VALLEY AT IVES", "WILLOW CREEK", "SAND HOLLOW DRAIN", "BIRCH CREEK",
    "MASON DRAIN", "COTTON SLOUGH", "LONE TREE DRAIN", "DIXIE DRAIN",
    "EAGLE CREEK", "HARLOW DRAIN", "IVES WASTEWAY", "OXBOW SLOUGH",
    "RETURN FLOW AT KELLER", "RETURN FLOW AT LANDON"]
RES_NAMES = ["NORTH LAKE", "CASCADE LAKE", "SOUTH LAKE", "MILLPOND"]
CANAL_WORDS = ["ACME", "BANNER", "CEDAR", "DRY CREEK", "ELM", "FARMERS", "GRANGE", "HIGHLINE",
               "INDIAN", "JUNIPER", "KNOLL", "LAKESHORE", "MESA", "NEW YORK", "OWYHEE", "PIONEER",
               "QUAIL", "RIVERSIDE", "SETTLERS", "TITAN", "UNION", "VALLEY", "WESTSIDE", "YOUNG",
               "ZENITH", "ASPEN", "BOULDER", "CANYON", "DEER FLAT", "EMMETT", "FALLS", "GOLDEN"]
KEY_NAMES = {13205640: "BOISE VALLEY MAIN", 13205641: "BOISE VALLEY LAT", 13206090: "RIDENBAUGH",
             13206092: "RIDENBAUGH LAT", 13209480: "PHYLLIS CANAL", 13209482: "PHYLLIS LATERAL",
             13210984: "SEBREE CANAL", 13210989: "SEBREE SPLIT", 13202995: "NAMPA UPPER",
             13203000: "NAMPA MERIDIAN", 13201990: "FISH AND GAME", 13201991: "FEDERAL POOL",
             13210049: "FERNCROFT EXCHANGE", 13210005: "PHYLLIS UPPER", 13205643: "BOISE LOWER LAT",
             13199924: "AGENCY RELEASE", 13203760: "MERIDIAN CREDIT", 13204005: "FIVE MILE",
             13204060: "TEN MILE", 13204020: "EIGHT MILE", 13205622: "MASON CREEK",
             13206220: "THURMAN MILL", 13199801: "NEW UNION"}
STORAL_CLASS = {99999050: "S", 99999200: "E", 99999300: "E"}
STORAL_FIXED_NAMES = {13201990: "FISH AND GAME", 13201991: "FEDERAL POOL", 13202995: "NAMPA UPPER",
                      13203000: "NAMPA MERIDIAN", 13209480: "PHYLLIS CANAL", 13210005: "PHYLLIS UPPER",
                      99999050: "CITY OF ESTON", 99999100: "AGENCY SUM", 99999200: "TRIBAL ACCOUNT",
                      99999300: "POWER ACCOUNT"}

# The example's own names, all invented. Reservoir 1 holds storage rights 3, 5 and 7, reservoir
# 2 rights 1 and 2, reservoir 3 rights 4 and 6; the year-end allocation knows the first three by
# the same names.
EXAMPLE_REACH_NAMES = [
    "HEADWATERS AT PINE FORK", "BELOW MERRIVAL RANCH", "BELOW QUARRYGAP", "FORKS TO CARVER BRIDGE",
    "CARVER BRIDGE TO DELL", "BELOW STONY GATE", "DELL TO ESTON", "BELOW MILLPOND",
    "ESTON TO FERNCROFT", "FERNCROFT GAUGE", "LOWER VALLEY AT GLENBY", "LOWER VALLEY AT HARLOW",
    "LOWER VALLEY AT IVES", "TEASEL CREEK", "SAND RIDGE DRAIN", "WHITTLE CREEK",
    "QUILLON DRAIN", "COTTONWOOD SLOUGH", "LONE ASH DRAIN", "SORREL DRAIN",
    "HERONSBY CREEK", "HARLOW DRAIN", "IVES WASTEWAY", "OXBOW SLOUGH",
    "RETURN FLOW AT KELLBY", "RETURN FLOW AT LANDOW"]
EXAMPLE_RES_NAMES = ["MERRIVAL RANCH", "QUARRYGAP", "STONY GATE", "MILLPOND"]
EXAMPLE_CANAL_WORDS = ["ACKLEY", "BRANNOCK", "CALDER", "DRY FORK", "ELMSTEAD", "FARRIER", "GRANTHAM",
                       "HIGHBENCH", "IRONSIDE", "JUNEBERRY", "KNOLLTOP", "LAKEVIEW", "MESABEND",
                       "NORTHCUT", "OTTERBY", "PIONEER", "QUAILRUN", "RIVERBEND", "SETTLERS",
                       "TALLGRASS", "UPPERCUT", "VALEVIEW", "WESTBANK", "YARROW", "ZEPHYR",
                       "ASHGROVE", "BOULDERBY", "COPPERSTONE", "DEERHOLLOW", "EVERLY", "FALLOWAY",
                       "GOLDENROD"]
EXAMPLE_KEY_NAMES = {13205640: "ORCHARD BENCH MN", 13205641: "ORCHARD BENCH LT", 13206090: "RADDLE CANAL",
                     13206092: "RADDLE LATERAL", 13209480: "PHELAN CANAL", 13209482: "PHELAN LATERAL",
                     13210984: "SEDLEY CANAL", 13210989: "SEDLEY SPLIT", 13202995: "NORRAN UPPER",
                     13203000: "NORRAN MAIN", 13201990: "FISH AND WILDL", 13201991: "AGENCY POOL",
                     13210049: "FERNCROFT EXCH", 13210005: "PHELAN UPPER", 13205643: "ORCHARD LOW LAT",
                     13199924: "AGENCY RELEASE", 13203760: "MIDVALE CREDIT", 13204005: "FOURTH MILE",
                     13204060: "NINTH MILE", 13204020: "SEVENTH MILE", 13205622: "QUILLON DITCH",
                     13206220: "THORNLEY MILL", 13199801: "NEW CONCORD"}
EXAMPLE_STORAL_FIXED_NAMES = {13201990: "FISH AND WILDLIFE", 13201991: "AGENCY POOL",
                              13202995: "NORRAN UPPER", 13203000: "NORRAN MAIN",
                              13209480: "PHELAN CANAL", 13210005: "PHELAN UPPER",
                              99999050: "TOWN OF ESTON", 99999100: "AGENCY SUM",
                              99999200: "TRIBAL ACCOUNT", 99999300: "POWER ACCOUNT"}

# Reach network: 1 -> 2 -> 4, 3 -> 4, then 4 .. 13 down the main stem; 14 to 26 are gauged
# tributaries, drains and return-flow gauges, left out of the allocation network (kind 2).
REACH_DOWN = [2, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0] + [0] * 13
REACH_ORDER = [1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13] + list(range(14, 27))
REACH_RES = [0, 1, 2, 0, 0, 3, 0, 4] + [0] * 18
REACH_KIND = [0] * 13 + [2] * 13
AVG_DAYS = [5, 5, 5, 4, 4, 5, 3, 3, 4, 3, 4, 4, 4] + [3] * 13
# The example averages the gains of the reservoirs' reaches over fewer days: the storage rights
# accrue the averaged natural flow while the reservoirs hold what flows in that day, and on the
# rising limb of the spring peak a longer average lets the two drift apart.
EXAMPLE_AVG_DAYS = [3, 3, 3, 4, 4, 3, 3, 3, 4, 3, 4, 4, 4] + [3] * 13
FLOW_LAG = [0] * 26
DIV_LAG = [0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1] + [0] * 13
RES_LAG = [0, 0, 0, 0]
MAIN_STEM = list(range(1, 14))
# Reservoir contents at the start of the season, the most they hold, the share of their inflow
# they store in spring and their release in summer (cfs).
RES_START = {1: 300000.0, 2: 150000.0, 3: 140000.0, 4: 700.0}
RES_CAPACITY = {1: 440000.0, 2: 262000.0, 3: 255000.0, 4: 1000.0}
RES_FILL_SHARE = {1: 0.6, 2: 0.6, 3: 0.6, 4: 0.01}
RES_RELEASE = {1: 180.0, 2: 120.0, 3: 140.0, 4: 0.5}
# The storage rights' accounts hold the reservoirs' contents and 39960 AF more (the fixed term
# of the report's averaging error), by seniority: rights 1, 3 and 4 of reservoirs 2, 1 and 3
# (right 3 also MILLPOND's, which has no right of its own).
STORED_AT_START = [RES_START[2] + 13320.0, 0.0, RES_START[1] + 13320.0 + RES_START[4],
                   RES_START[3] + 13320.0, 0.0, 0.0, 0.0]


def record(file, name):
    return formats.record(file, name)


def one(value):
    """A value written with one decimal into a field of the layout (as the files hold them)."""
    return formats.Decimals(value, 1)


def totals(file, values):
    """A group of totals of a season file, as many to a line as its layout holds."""
    return record(file, "group of totals" if file == "FLOSYS.IND" else "divStorageRemaining").line(*values) \
        if values else "\n"


class Basin:
    """An invented basin. `size` scales it: canals per reach, rights, volume-limited rights, the
    share of rights in priority groups and their size, reaches and storage rights in use."""

    # The example fits both builds: the legacy tables hold 24 reaches with results, 75 diversions.
    EXAMPLE = dict(canals=(2, 4), rights=520, volume_rights=28, group_share=0.10, group_size=(2, 3),
                   reaches=24, storage_rights=7, keys=33, diversions=75)

    def __init__(self, seed, year, example=False, **size):
        self.rng = random.Random(seed)
        self.year = year
        # The example season has its own names and a hydrology whose reservoirs and storage
        # accounts agree; the capacity cases keep theirs (the benchmarks compare runs over them).
        self.example = example
        self.reach_names = EXAMPLE_REACH_NAMES if example else REACH_NAMES
        self.res_names = EXAMPLE_RES_NAMES if example else RES_NAMES
        self.size = dict(Basin.EXAMPLE, **size)
        self.make_diversions()
        self.make_rights()

    # ---- diversion list ----
    def make_diversions(self):
        rng = self.rng
        divs = {}  # number -> [reach, type, name]
        key_reach = {}
        # Key diversions sit in the lower valley and the middle river.
        for n, num in enumerate(KEY_DIVERSION, start=1):
            if num in divs:
                continue
            reach = [9, 9, 9, 9, 10, 10, 12, 12, 7, 7, 6, 6, 6, 10, 10, 10, 10, 10, 10, 10, 10, 10,
                     10, 9, 5, 7, 7, 7, 7, 7, 9, 10, 5][n - 1]
            key_reach[num] = reach
            divs[num] = [reach, 0, f"KEY CANAL {n:02d}"]
        for num, nm in (EXAMPLE_KEY_NAMES if self.example else KEY_NAMES).items():
            divs[num][2] = nm
        # Reservoir storage accounts: one diversion per storage right, in its reservoir's reach.
        sr_res = [2, 2, 1, 3, 1, 3, 1]
        res_reach = {1: 2, 2: 3, 3: 6, 4: 8}
        self.storage_div = {}
        for k in range(1, 8):
            res = sr_res[k - 1]
            num = {1: 13187000, 2: 13191000, 3: 13201600}[res] + k * 11
            divs[num] = [res_reach[res], k, f"STOR RIGHT {k} {self.res_names[res - 1][:4]}"[:16]]
            self.storage_div[k] = num
        # Ordinary canals spread over the main stem, numbers between the gauges of their reach.
        used = set(divs)
        words = (EXAMPLE_CANAL_WORDS if self.example else CANAL_WORDS)[:]
        rng.shuffle(words)
        extra = 0
        room = self.size["diversions"] - len(divs)
        for reach in MAIN_STEM:
            for _ in range(rng.randint(*self.size["canals"])):
                if room <= 0:
                    break
                room -= 1
                while True:
                    if reach <= 10 or not self.example:
                        num = 13185000 + reach * 1700 + rng.randint(10, 1600)
                    else:  # below FERNCROFT: listed after the exchange k13 (13210049)
                        num = 13210100 + (reach - 11) * 900 + rng.randint(10, 880)
                    if num not in used and num <= 13212999:
                        break
                used.add(num)
                word = words[extra % len(words)]
                kind = ["CANAL", "DITCH", "CO", "IRR DIST"][extra % 4]
                divs[num] = [reach, 0, f"{word} {kind}"[:16]]
                extra += 1
        # Types from the rights (set below) start from the list's own codes.
        divs[13210049][1] = -1  # the Ferncroft exchange is operational and not measured
        divs[13199924][1] = -2
        self.divs = dict(sorted(divs.items()))
        self.div_numbers = list(self.divs)
        # The first eight canals of the list are small headwater ditches with senior rights: they
        # use no storage. (The averaging error takes the storage used of two entries of the
        # report's compact list, 7 and 8 in the current build, 2 and 3 in the legacy build, off
        # the water accounted for; with none used there, both builds balance alike.)
        self.senior_ditches = [n for n, (r, t, nm) in self.divs.items() if t == 0][:8] if self.example else []
        assert len(self.div_numbers) <= self.size["diversions"], len(self.div_numbers)

    # ---- rights in priority order ----
    def make_rights(self):
        rng = self.rng
        rights = []  # (yyyymmdd, amount, divno, type, volume, start, end)
        for amount, num in CREDIT_RIGHTS:
            rights.append((18000102, amount, num, 0, 0, 0, 0))
        canals = [n for n, (r, t, nm) in self.divs.items() if t == 0]
        # Main list: dates from 1865 to 1975; several rights may share a date (priority groups).
        date = (1865, 3, 1)
        volume_rights = 0
        main = []
        count = self.size["rights"]
        while len(main) < count:
            y, m, d = date
            share = rng.random() < self.size["group_share"]
            group = rng.randint(*self.size["group_size"]) if share else 1
            for _ in range(group):
                num = rng.choice(canals)
                amount = round(rng.uniform(0.8, 45.0) if rng.random() < 0.85 else rng.uniform(50, 260), 2)
                vol = 0
                start = end = 0
                if volume_rights < self.size["volume_rights"] and rng.random() < 0.08:
                    vol = round(rng.uniform(150, 2500))
                    volume_rights += 1
                r = rng.random()
                if r < 0.06:
                    start, end = 91, 288
                elif r < 0.08:
                    start, end = 300, 60
                elif r < 0.10:
                    start, end = 121, 243
                main.append((y * 10000 + m * 100 + d, amount, num, 0, vol, start, end))
            # next date
            step = rng.randint(20, 120)
            y, m, d = date
            doy = sum(MONTHS[:m - 1]) + d + step
            while doy > 365:
                doy -= 365
                y += 1
            m = 1
            while doy > MONTHS[m - 1]:
                doy -= MONTHS[m - 1]
                m += 1
            date = (y, m, doy)
        rights += [(18650101, 8.0, num, 0, 0, 0, 0) for num in self.senior_ditches]
        rights += main
        # Storage rights of the reservoirs, by priority among the 1900s rights.
        stor = []
        for k, (y, m, d) in enumerate([(1909, 3, 4), (1911, 5, 1), (1913, 2, 1), (1921, 8, 30),
                                       (1935, 4, 1), (1940, 12, 1), (1965, 1, 1)], start=1):
            # Rates that leave the junior storage rights of the same reservoir some water.
            rate = {1: 250.0, 2: 4000.0, 3: 300.0, 4: 350.0, 5: 50.0, 6: 4000.0, 7: 100.0}[k]
            stor.append((y * 10000 + m * 100 + d, rate, self.storage_div[k], k, 0, 0, 0))
        # Operational right: the Ferncroft exchange (k13). The agency release (k25) has none: it
        # releases nothing this year, and a right would book water it did not take as negative
        # storage use.
        oper = [(19050601, 150.0, 13210049, -1, 0, 0, 0)]
        if not self.example:
            oper.append((19050601, 60.0, 13199924, -2, 0, 0, 0))
        rights = rights[:8] + sorted(rights[8:] + stor + oper, key=lambda x: x[0])
        # Decree blocks: two Halvern blocks and one Daske block, each restarting the dates.
        for block_start, n in ((18640601, 18), (18640601, 14), (18940702, 16)):
            y0 = block_start // 10000
            dates = sorted({block_start} | {dt for dt in ((y0 + rng.randint(0, 40)) * 10000 + rng.randint(1, 12) * 100 + rng.randint(1, 28) for _ in range(n)) if dt > block_start})
            for dt in dates:
                rights.append((dt, round(rng.uniform(1.0, 30.0), 2), rng.choice(canals), 0, 0, 0, 0))
        # One right on a diversion that is not in the list (listed as undefined, takes no water).
        rights.append((19900101, 2.0, 13199000, 0, 0, 0, 0))
        # Keep within the build's capacity: drop ordinary rights from the middle of the list.
        cap = self.size.get("max_rights", 1000)
        while len(rights) > cap:
            mid = 8 + len(main) // 2
            while rights[mid][3] != 0 or rights[mid][4] > 0:
                mid += 1
            del rights[mid]
        self.rights = rights
        # The type of a diversion is that of its last right in the file.
        for (dt, amt, num, typ, vol, s, e) in rights:
            if num in self.divs:
                self.divs[num][1] = typ

    # ---- files shared by the runs ----
    def write_lists(self, folder):
        os.makedirs(folder, exist_ok=True)
        rts = record("FLOWAC.RTS", "right")
        with open(os.path.join(folder, "FLOWAC.DPL"), "w") as f:
            # (two of the capacity cases' names are longer than their field)
            f.write(basin.diversion_list((num, reach, typ, name) for num, (reach, typ, name) in self.divs.items()))
        with open(os.path.join(folder, "FLOWAC.RTS"), "w") as f:
            for (dt, amt, num, typ, vol, s, e) in self.rights:
                f.write(rts.line(dt // 10000, dt // 100 % 100, dt % 100, amt, num, 0, typ, vol, s, e))
        rng = self.rng
        with open(os.path.join(folder, "FLOSYS.IND"), "w") as f:
            f.write(totals("FLOSYS.IND", [0.0, 0.0, 0.0, 0.0]))          # evaporation to date
            f.write(totals("FLOSYS.IND", [0.0, 0.0, 0.0, 0.0, 0.0]))     # year-to-date totals
            stored = STORED_AT_START if self.example else [62000.0, 3100.0, 98500.0, 41000.0, 120.0, 9800.0, 0.0]
            f.write(totals("FLOSYS.IND", stored))  # stored to date
        with open(os.path.join(folder, "FLOCAN.IND"), "w") as f:
            values = []
            for num, (reach, typ, name) in self.divs.items():
                values.append(round(rng.uniform(800, 30000), 1) if typ == 0 else 0.0)
            f.write(totals("FLOCAN.IND", values))

    # ---- hydrology of the whole season ----
    def hydrology(self, first_doy, last_doy):
        rng = self.rng
        days = list(range(first_doy, last_doy + 1))
        peak = 150 + rng.randint(-8, 8)
        gains = {}
        for r in range(1, 27):
            base = [60, 25, 40, 15, 12, 20, 10, 10, 14, 10, 30, 20, 15][r - 1] if r <= 13 else rng.uniform(8, 60)
            snow = [900, 80, 420, 60, 50, 120, 30, 30, 40, 20, 0, 0, 0][r - 1] if r <= 13 else rng.uniform(0, 40)
            series = []
            for doy in days:
                melt = snow * math.exp(-((doy - peak) / 22.0) ** 2)
                late = 1.0 if doy < 200 else max(0.55, 1.0 - (doy - 200) / 180.0)
                series.append(max(0.0, (base * late + melt) * rng.uniform(0.93, 1.07)))
            gains[r] = series
        # Canal demand: a season curve, larger in July and August.
        demand = {}
        self.canal_size = {}
        for num, (reach, typ, name) in self.divs.items():
            if typ > 0 or typ == -1:
                continue
            size = rng.uniform(4, 30) if reach < 11 else rng.uniform(3, 15)
            if num in self.senior_ditches:
                size = rng.uniform(2, 6)
            if self.example and num in (KEY_DIVERSION[10], KEY_DIVERSION[11], KEY_DIVERSION[24]):
                size = 0.0  # the agency accounts divert nothing in this year
            series = []
            for doy in days:
                if doy < 100 or doy > 288:
                    series.append(0.0)
                    continue
                shape = 0.35 + 0.65 * math.sin(math.pi * (doy - 100) / 190.0)
                series.append(round(size * shape * rng.uniform(0.9, 1.1), 1))
            demand[num] = series
            self.canal_size[num] = size
        # Reservoirs fill in spring from what flows into them and release from July on, both
        # eased in over ten days; the canals take the released water downstream.
        content = dict(RES_START)
        res_series = {k: [] for k in range(1, 5)}
        change_cfs = None
        if not self.example:
            change_cfs, res_series = self.capacity_reservoirs(days, gains)
        # Actual flows by water balance down the network. A canal takes only what reaches it:
        # when a reach would run dry, its canals' diversions are cut to leave a small flow.
        flows = {r: [0.0] * len(days) for r in range(1, 27)}
        canals_of = {r: [n for n in demand if self.divs[n][0] == r] for r in range(1, 27)}
        for i, doy in enumerate(days):
            inflow = {r: 0.0 for r in range(1, 27)}
            for r in REACH_ORDER:
                available = inflow[r] + gains[r][i]
                k = REACH_RES[r - 1]
                if k and change_cfs:
                    available -= change_cfs[k][i]
                elif k:
                    if doy < 185:
                        store = RES_FILL_SHARE[k] * available * min(1.0, (doy - 85) / 10.0)
                        store = min(store, max(0.0, (RES_CAPACITY[k] - content[k]) / 1.9835))
                    else:
                        store = -RES_RELEASE[k] * min(1.0, (doy - 184) / 10.0) * rng.uniform(0.95, 1.05)
                        store = max(store, -max(0.0, content[k] - 0.12 * RES_CAPACITY[k]) / 1.9835)
                    content[k] = round(content[k] + store * 1.9835)
                    res_series[k].append(content[k])
                    available -= store
                wanted = sum(demand[n][i] for n in canals_of[r])
                keep = (25.0 if r == 10 else 3.0) + rng.uniform(0, 2)
                if wanted > 0 and available - wanted < keep:
                    share = max(0.0, available - keep) / wanted
                    for n in canals_of[r]:
                        demand[n][i] = round(demand[n][i] * share, 1)
                    wanted = sum(demand[n][i] for n in canals_of[r])
                q = available - wanted
                flows[r][i] = round(q, 1)
                if REACH_DOWN[r - 1]:
                    inflow[REACH_DOWN[r - 1]] += q
        return days, flows, demand, res_series

    def capacity_reservoirs(self, days, gains):
        """The reservoirs of the capacity cases: they fill in spring from the reach gain and release
        from July on, whatever flows in the river."""
        rng = self.rng
        content = {1: 380000.0, 2: 150000.0, 3: 160000.0, 4: 700.0}
        capacity = {1: 500000.0, 2: 290000.0, 3: 295000.0, 4: 1000.0}
        res_series = {k: [] for k in range(1, 5)}
        change_cfs = {k: [] for k in range(1, 5)}
        for i, doy in enumerate(days):
            for k in range(1, 5):
                reach = {1: 2, 2: 3, 3: 6, 4: 8}[k]
                if doy < 185:
                    store = 0.55 * gains[reach][i] if k != 4 else 0.5
                    if content[k] + store * 1.9835 > capacity[k]:
                        store = max(0.0, (capacity[k] - content[k]) / 1.9835)
                else:
                    store = -{1: 380.0, 2: 260.0, 3: 300.0, 4: 0.8}[k] * rng.uniform(0.85, 1.15)
                    if content[k] + store * 1.9835 < capacity[k] * 0.12:
                        store = 0.0
                content[k] += store * 1.9835
                change_cfs[k].append(store)
                res_series[k].append(round(content[k]))
        return change_cfs, res_series

    def write_control(self, folder, projected, streams, short_days, listing, interval, full_table,
                      passes, storage_rights, keys):
        """The control file FLOWAC.IND; the builds differ in their storage-right and key-diversion
        counts."""
        os.makedirs(folder, exist_ok=True)
        nr = self.size["reaches"]
        # Propagation passes: as many as the main stem has reaches, so that a shortage at the
        # bottom reaches the top of the river in one sharing pass.
        control = [len(self.divs), nr, len(self.rights), 13, passes, 0, 4, 0, 0, interval,
                   storage_rights, 0, full_table, keys, nr, 0]
        with open(os.path.join(folder, "FLOWAC.IND"), "w") as f:
            f.write(basin.control_file(
                control + [listing, projected, short_days], report_streams=streams,
                reach_below=REACH_DOWN[:nr], processing_order=REACH_ORDER[:nr],
                reservoir_of_reach=REACH_RES[:nr],
                averaging_days=(EXAMPLE_AVG_DAYS if self.example else AVG_DAYS)[:nr],
                reach_kinds=REACH_KIND[:nr],
                gauged_reaches=sorted(range(1, nr + 1), key=lambda r: FLOW_STATION[r - 1]),
                flow_lags=FLOW_LAG[:nr], diversion_lags=DIV_LAG[:nr], reservoir_lags=RES_LAG,
                reach_names=self.reach_names[:nr], reservoir_names=self.res_names))

    def write_run(self, folder, days_range, hydro, projected, streams, short_days, listing,
                  interval=7, full_table=1, passes=13):
        days, flows, demand, res_series = hydro
        os.makedirs(folder, exist_ok=True)
        first, last = days_range
        idx = [days.index(d) for d in range(first, last + 1)]
        nr = self.size["reaches"]
        self.write_control(folder, projected, streams, short_days, listing, interval, full_table, passes,
                           self.size["storage_rights"], self.size["keys"])
        y = self.year
        rng = random.Random(first * 7 + last)
        # Gauge flows, ascending gauge number within a day; a few records are missing or out of
        # range so that the readers' repairs show in the report.
        order = sorted(range(1, nr + 1), key=lambda r: FLOW_STATION[r - 1])
        missing = {(first + 20, 5), (first + 41, 16)}
        reach10_missing = {first + 33}
        too_big = {(first + 27, 3)}
        hsf, hsd, hsr = record("FLOWAC.HSF", "flow"), record("FLOWAC.HSD", "diversion"), record("FLOWAC.HSR", "reservoir")
        with open(os.path.join(folder, "FLOWAC.HSF"), "w") as f:
            for i, doy in zip(idx, range(first, last + 1)):
                for r in order:
                    if (doy, r) in missing or (r == 10 and doy in reach10_missing):
                        continue
                    if (doy, r) in too_big:
                        # A flow typed past its field: the reader takes its first seven columns,
                        # 9999999, a value out of range.
                        f.write(hsf.line(FLOW_STATION[r - 1], "A", y, doy)[:-1] + "9999999.0\n")
                        continue
                    f.write(hsf.line(FLOW_STATION[r - 1], "A", y, doy, one(flows[r][i])))
        with open(os.path.join(folder, "FLOWAC.HSD"), "w") as f:
            measured = [n for n, (reach, typ, name) in self.divs.items() if n in demand]
            skip_key8 = KEY_DIVERSION[7]
            drop = (first + 30, measured[len(measured) // 2])
            for i, doy in zip(idx, range(first, last + 1)):
                for num in measured:
                    if num == skip_key8 or (doy, num) == drop:
                        continue
                    f.write(hsd.line(num, "A", y * 1000 + doy, one(demand[num][i])))
        with open(os.path.join(folder, "FLOWAC.HSR"), "w") as f:
            for i, doy in zip(idx, range(first, last + 1)):
                for k in range(1, 5):
                    evap = -round(rng.uniform(0.12, 0.32), 2) if 91 <= doy <= 304 else 0.0
                    precip = round(rng.choice([0, 0, 0, 0, 0.05, 0.12, 0.3]), 2)
                    f.write(hsr.line(RES_STATION[k - 1], "A", y * 1000 + doy, int(res_series[k][i]),
                                     formats.Decimals(evap, 2), formats.Decimals(precip, 2)))
        for name in ("FLOWAC.ALD", "FLOWAC.ALR", "FLOWAC.ALM"):
            open(os.path.join(folder, name), "w").close()

    # ---- year-end storage allocation ----
    def write_storal(self, folder, count=None):
        if self.example:
            self.write_example_storal(folder)
            return
        spa, cry = record("STORAL.SPA", "SpaceRecord"), record("STORAL.CRY", "CarryoverRecord")
        rng = self.rng
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "STORAL.IND"), "w") as f:
            accounts = [("QUARRYGAP", 293000.0, 293000.0, 8200.0),
                        ("MERRIVAL RANCH", 422700.0, 401300.0, 11900.0),
                        ("STONY GATE", 307000.0, 296400.0, 9400.0),
                        ("MERRIVAL LAST FIL", 41100.0, 41100.0, 1100.0),
                        ("STONY GATE LST FIL", 20000.0, 12500.0, 600.0)]
            ind = record("STORAL.IND", "ReservoirAccountRecord")
            for name, space, fill, evap in accounts:
                f.write(ind.line(formats.text(name, 18), one(space), one(fill), one(evap)))
        users = []
        canals = [(n, nm) for n, (r, t, nm) in self.divs.items() if t == 0][:24]
        for n, nm in canals:
            users.append((n, " ", nm))
        fixed = [(n, STORAL_CLASS.get(n, " "), nm) for n, nm in STORAL_FIXED_NAMES.items()]
        have = {u[0] for u in users}
        users += [u for u in fixed if u[0] not in have]
        n = 13300000
        while count is not None and len(users) < count:  # space holders that are not canals
            n += 137
            users.append((n, " ", f"SPACE HOLDER {len(users):02d}"))
        users.sort()
        self.storal_users = users
        with open(os.path.join(folder, "STORAL.SPA"), "w") as f:
            for num, cls, name in users:
                space = [round(rng.uniform(0, 9000), 0) for _ in range(5)]
                if num == 13201991:
                    space[2] = 90000.0
                f.write(spa.line(num, cls, formats.text(name, 18), *[int(v) for v in space]))
            f.write(spa.line(0))
        with open(os.path.join(folder, "STORAL.CRY"), "w") as f:
            for num, cls, name in users:
                c = [rng.uniform(0, 400), rng.uniform(0, 3000), rng.uniform(0, 3000), 0.0, 0.0]
                tr = rng.choice([0.0, 0.0, 150.0, -100.0])
                pool = rng.choice([0.0, 0.0, 0.0, 500.0])
                f.write(cry.line(num, formats.text(name, 18), c[0], c[1], c[2], 0, 0, tr, pool))
        with open(os.path.join(folder, "STORAL.UNC"), "w") as f:
            f.write(record("STORAL.UNC", "first record").line(12345.6))
        # Year, no flood-control operation at either reservoir, late-season fill for STONY GATE,
        # the carryover file.
        with open(os.path.join(folder, "answers"), "w") as f:
            f.write(f"{self.year}\nN\nN\nY\nN\nN\nY\n   2500.0\nN\nN\nN\nY\n\n")


# The year-end accounts of the example: the storage rights each one follows (the account's
# space is the rights' volume in the current build) and the flow-accounting reservoir whose
# evaporation it is charged. QUARRYGAP is reservoir 2 (rights 1 and 2), MERRIVAL RANCH
# reservoir 1 (right 3, its last fill rights 5 and 7), STONY GATE reservoir 3 (right 4, its
# last fill right 6).
STORAL_ACCOUNTS = [("QUARRYGAP", (1, 2), 2), ("MERRIVAL RANCH", (3,), 1), ("STONY GATE", (4,), 3),
                   ("MERRIVAL LAST FILL", (5, 7), None), ("STONY GATE LST FIL", (6,), None)]
RIGHT_VOLUME = [260624.0, 11600.0, 449530.0, 223019.0, 500.0, 41351.0, 0.0]


def write_example_storal(self, folder):
    """The year-end files of the example: the users are the canals that hold storage and the
    accounts with fixed roles; each canal's space follows its size, each account's space is the
    sum of its users' (the volume of its storage rights), and last year's carryover is what the
    storage rights held at the start of the season, shared by space. STORAL.USE and the fills
    and evaporation of STORAL.IND come from the season's results (storal-use); accounts.IND holds
    what the operator supplies: the accounts' names and space."""
    rng = self.rng
    os.makedirs(folder, exist_ok=True)
    spa, cry = record("STORAL.SPA", "SpaceRecord"), record("STORAL.CRY", "CarryoverRecord")
    ind = record("STORAL.IND", "ReservoirAccountRecord")
    canals = [n for n, (r, t, nm) in self.divs.items()
              if t == 0 and n not in self.senior_ditches and self.canal_size.get(n, 0) > 0]
    users = [(n, " ", self.divs[n][2]) for n in canals]
    have = {u[0] for u in users}
    users += [(n, STORAL_CLASS.get(n, " "), nm) for n, nm in EXAMPLE_STORAL_FIXED_NAMES.items()
              if n not in have]
    users.sort()
    assert len(users) <= 80, len(users)
    self.storal_users = users
    # Weights of the users in each reservoir: a canal by its size, the fixed accounts by a share
    # of their own; a user holds space in one to three of the reservoirs.
    weight = {}
    for num, cls, name in users:
        w = self.canal_size.get(num, 0.0) or rng.uniform(4, 12)
        held = rng.sample(range(3), rng.randint(1, 3))
        weight[num] = [w * rng.uniform(0.6, 1.4) if r in held else 0.0 for r in range(3)]
    space = {num: [0.0] * 5 for num, _, _ in users}
    for r, (name, rights, res) in enumerate(STORAL_ACCOUNTS):
        volume = sum(RIGHT_VOLUME[k - 1] for k in rights)
        column = r if r < 3 else r - 2  # a last-fill account follows its reservoir's holders
        total = sum(weight[num][column] for num, _, _ in users)
        for num, _, _ in users:
            space[num][r] = math.floor(volume * weight[num][column] / total)
        # The rounding's remainder to the largest holder, so that the space is the volume.
        big = max(space, key=lambda n: space[n][r])
        space[big][r] += volume - sum(space[n][r] for n in space)
    self.storal_space = space
    with open(os.path.join(folder, "STORAL.SPA"), "w") as f:
        for num, cls, name in users:
            f.write(spa.line(num, cls, formats.text(name, 18), *[int(v) for v in space[num]]))
        f.write(spa.line(0))
    # Last year's carryover: what the storage rights held at the start of the season, less the
    # 13320 AF of each reservoir's inactive pool, shared by space (QUARRYGAP's is read and not
    # used: its storage is always the new fill).
    start = {2: RES_START[1], 3: RES_START[3]}
    with open(os.path.join(folder, "STORAL.CRY"), "w") as f:
        for num, cls, name in users:
            c = [math.floor(10 * start[r] * space[num][r - 1] / sum(space[n][r - 1] for n in space)) / 10
                 for r in (2, 3)]
            f.write(cry.line(num, formats.text(name, 18), 0.0, c[0], c[1], 0, 0, 0.0, 0.0))
    with open(os.path.join(folder, "STORAL.UNC"), "w") as f:
        f.write(record("STORAL.UNC", "first record").line(12345.6))
    # The operator's part of STORAL.IND: names and space; fill and evaporation come from the
    # results (the last-fill accounts are charged no evaporation of their own).
    with open(os.path.join(folder, "accounts.IND"), "w") as f:
        for r, (name, rights, res) in enumerate(STORAL_ACCOUNTS):
            total = sum(space[n][r] for n in space)
            f.write(ind.line(formats.text(name, 18), one(total), one(0.0), one(0.0)))
    # Year, no flood-control operation at either reservoir (neither filled), no late-season
    # fill (the storage rights accrue nothing after the reset), the carryover file.
    with open(os.path.join(folder, "answers"), "w") as f:
        f.write(f"{self.year}\nN\nN\nN\nY\n\n")


Basin.write_example_storal = write_example_storal


def capacity_case(seed, out, legacy, year=2024, days=366):
    """A run at the build's capacities: 366 measured days, every table full, three report
    streams with the storage section and the full diversion table every day, and the results
    file listed whole at the end; and a Storal case of 80 users. With fewer days the period is
    that many days of the same year from 1 July, the height of the season (the benchmarks
    compare the memory of a short and a whole-year period)."""
    if legacy:
        size = dict(canals=(4, 5), rights=850 - 66, volume_rights=40, group_share=0.35,
                    group_size=(3, 9), reaches=24, storage_rights=6, keys=24, diversions=75,
                    max_rights=850)
    else:
        size = dict(canals=(6, 7), rights=1000 - 66, volume_rights=40, group_share=0.35,
                    group_size=(3, 9), reaches=26, storage_rights=7, keys=33, diversions=100)
    basin = Basin(seed, year, **size)
    run = os.path.join(out, "run")
    basin.write_lists(run)
    hydro = basin.hydrology(1, 366)
    period = (1, 366) if days >= 366 else (183, 182 + days)
    basin.write_run(run, period, hydro, 0, [2, 9, 3], 366, 99999, interval=1, full_table=1, passes=3)
    with open(os.path.join(run, "answers"), "w") as f:
        f.write("Y\nY\nY\n\n")
    basin.write_storal(os.path.join(out, "storal"), count=80)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--seed", type=int, default=17)
    ap.add_argument("--year", type=int, help="the year (default: 2025; a capacity case: 2024)")
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples"))
    ap.add_argument("--capacity", choices=["current", "legacy"],
                    help="write a capacity case (for the benchmarks) instead of the example")
    ap.add_argument("--days", type=int, default=366, choices=range(5, 367), metavar="5..366",
                    help="with --capacity: the days of the period (default 366)")
    args = ap.parse_args()
    if args.capacity:
        capacity_case(args.seed, os.path.abspath(args.out), args.capacity == "legacy", args.year or 2024, args.days)
        return
    basin = Basin(args.seed, args.year or 2025, example=True)
    out = os.path.abspath(args.out)
    basin.write_lists(os.path.join(out, "basin"))
    hydro = basin.hydrology(87, 304)
    # Run 1: four lead-in days before 1 April, to 19 July; run 2 from 16 July (its day 4 is 19
    # July) to 31 October, the day the year-end accounts close, with three projected days and
    # the last week on stream 3. The legacy build reads the same files with its own control
    # files (six storage rights, 24 key diversions).
    for run, days, projected, streams, short_days in (("run1", (87, 200), 0, [2, 0, 0], 0),
                                                        ("run2", (197, 304), 3, [2, 3, 0], 7)):
        basin.write_run(os.path.join(out, run), days, hydro, projected, streams, short_days, 0)
        basin.write_control(os.path.join(out, "legacy", run), projected, streams, short_days, 0,
                            interval=7, full_table=1, passes=13, storage_rights=6, keys=24)
    basin.write_storal(os.path.join(out, "storal"))


if __name__ == "__main__":
    main()
