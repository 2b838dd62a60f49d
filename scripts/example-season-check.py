#!/usr/bin/env python3
"""Checks an example season made by scripts/example-season and says what it shows.

    example-season-check.py SEASON

SEASON holds current/run1, current/run2, legacy/run1, legacy/run2 (flow-accounting runs) and
storal/ (the year-end allocation). Every figure is taken from the files the programs wrote.
The checks, each failing with the figure that is wrong:
  - Storal's Table 5 charges each user the storage its diversion used in the season (the second
    run's results on the closing day), with the sums Storal makes for the fixed-role users;
  - Storal's fill fits the space: no HAS FILL or RUNAWAY warning on its console;
  - each build's second run continues the first run's totals: on its first accounted day every
    diversion's storage used to date less that day's use, and every reservoir's evaporation to
    date less that day's, are the first run's figures of the day they were carried from;
  - the averaging error (the report's storage mass balance) is within 1% of the reservoirs'
    total content on every report page that shows it.
Exit status 0 when every check holds, 1 otherwise.
"""
import glob
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
import formats  # noqa: E402  (the layouts of the files, from the programs' definitions in formats/)

AF_PER_CFS_DAY = 1.9835
MONTHS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
AVERAGING_BOUND = 0.01
LOWEST_REACH = 13
# The reservoir of each storage right, as the programs hold it (the legacy build has six).
STORAGE_RIGHT_RESERVOIR = [2, 2, 1, 3, 1, 3, 1]
RESET_DAY_OF_YEAR = 227
# Storal's Table 5 leaves these out; their use shows in another user's row.
EXCLUDED_FROM_TABLE5 = {13202995, 13210005}
ADDED_TO = {13203000: 13202995, 13209480: 13210005}
CLASS_E_SUM_USER = 99999100


def iso(key):
    year, doy = key // 1000, key % 1000
    month = 0
    while True:
        days = MONTHS[month] + (1 if month == 1 and year % 4 == 0 else 0)
        if doy <= days:
            return f"{year:04d}-{month + 1:02d}-{doy:02d}"
        doy -= days
        month += 1


def number(text):
    text = text.strip()
    return float(text) if text else 0.0


def results(path):
    """The records of a results file: {(type, id, key): [values]} and the days in order. The
    frame is that of the M records (number, type, date key); the values of each type follow it."""
    frame = formats.record("FLOWAC.NAL", "M")
    layouts = {kind: formats.record("FLOWAC.NAL", kind) for kind in "DRFM"}
    first_value = {"D": 2, "R": 2, "F": 2, "M": 3}
    recs, days = {}, []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\r\n")
            kind = frame.value("type", line)
            ident, key = int(frame.value("number", line)), int(frame.value("dateKey", line))
            layout = layouts[kind]
            values = [number(layout.value(first_value[kind] + k, line)) for k in range(5)]
            recs[(kind, ident, key)] = values
            if kind == "M" and ident == 99999903:
                days.append(key)
    return recs, days


def fail(problems, text):
    problems.append(text)


def check_carry(build, season, problems):
    """Run 2's first day continues run 1's totals."""
    r1, days1 = results(os.path.join(season, build, "run1", "FLOWAC.NAL"))
    r2, days2 = results(os.path.join(season, build, "run2", "FLOWAC.NAL"))
    if not days2:
        fail(problems, f"{build} run 2: its results hold no day")
        return 0
    first = days2[0]
    carried = first - 1
    checked = 0
    for (kind, ident, key), v in r2.items():
        if key != first or kind not in "DR":
            continue
        before = r1.get((kind, ident, carried))
        if before is None:
            fail(problems, f"{build} run 2: {kind} {ident} has no record of {iso(carried)} in run 1's results")
            continue
        checked += 1
        if kind == "D":
            continued = v[2] - round(v[1] * AF_PER_CFS_DAY, 1)
            if abs(continued - before[2]) > 0.15:
                fail(problems, f"{build} run 2, {iso(first)}: diversion {ident} storage used to date {v[2]:.1f} AF "
                               f"less the day's {v[1]:.1f} cfs is {continued:.1f} AF; run 1 ended "
                               f"{iso(carried)} with {before[2]:.1f} AF")
        else:
            continued = v[0] - v[1] * AF_PER_CFS_DAY
            if abs(continued - before[0]) > 0.15:
                fail(problems, f"{build} run 2, {iso(first)}: reservoir {ident} evaporation to date {v[0]:.1f} AF "
                               f"does not continue run 1's {before[0]:.1f} AF of {iso(carried)}")
    if checked == 0:
        fail(problems, f"{build} run 2: no diversion or reservoir records of its first day {iso(first)}")
    return checked


# The report and Storal's tables are read by the columns of their lines (the layouts of the
# programs' output pages, which formats/ does not describe); the files by their definitions.


def report_date(text):
    """2025-05-20 for the heading's "MAY 20, 2025"."""
    names = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]
    try:
        month, rest = text[:3], text[3:].split(",")
        return f"{int(rest[1]):04d}-{names.index(month) + 1:02d}-{int(rest[0]):02d}"
    except (ValueError, IndexError):
        return text


def report_pages(path):
    """(date text, total content, averaging error) of each page that shows the averaging error."""
    pages, date, content = [], "", None
    with open(path) as f:
        for line in f:
            if "FLOW ACCOUNTING (VER" in line:
                date = report_date(line[line.index(")") + 1:].strip(" -")[:12].strip())
            elif line.startswith("     TOTAL ") and content is None:
                content = float(line[21:31])
            elif "AVERAGING ERROR" in line:
                pages.append((date, content, float(line[102:112])))
                content = None
    return pages


def check_averaging(build, season, problems):
    worst = None
    for run in ("run1", "run2"):
        for rpt in sorted(glob.glob(os.path.join(season, build, run, "FLOWAC.R*"))):
            pages = report_pages(rpt)
            for date, content, error in pages:
                if content is None or content <= 0:
                    fail(problems, f"{os.path.relpath(rpt, season)} {date}: no reservoir content on the page")
                    continue
                share = abs(error) / content
                if worst is None or share > worst[0]:
                    worst = (share, error, content, date, os.path.relpath(rpt, season))
                if share > AVERAGING_BOUND:
                    fail(problems, f"{os.path.relpath(rpt, season)} {date}: averaging error {error:.1f} AF is "
                                   f"{100 * share:.2f}% of the reservoirs' content {content:.1f} AF (bound 1%)")
    return worst


def storal_users(path):
    spa = formats.record("STORAL.SPA", "SpaceRecord")
    users = []
    with open(path) as f:
        for line in f:
            user = spa.value("userNumber", line).strip()
            if not user or int(user) == 0:
                break
            users.append((int(user), spa.value("userClass", line), spa.value("userName", line).rstrip()))
    return users


def table5(path):
    """{user: (name, storage used)} of Table 5's user rows."""
    rows, inside = {}, False
    with open(path) as f:
        for line in f:
            if "TABLE  5." in line:
                inside = True
            elif "TABLE 6." in line:
                break
            elif inside and len(line) > 54 and line[7:15].strip().isdigit() and line[:7].strip() == "":
                rows[int(line[7:15])] = (line[16:34].rstrip(), float(line[45:54]))
    return rows


def table6(path):
    rows, inside = [], False
    with open(path) as f:
        for line in f:
            if "TABLE 6." in line:
                inside = True
            elif inside and line[43:61].strip() and line[65:77].strip():
                try:  # 43X,A18,4X,3F12.1: carryover, late fill, total
                    rows.append((line[43:61].strip(), float(line[65:77]), float(line[77:89])))
                except ValueError:
                    pass
    return rows


def check_storal(season, problems):
    storal = os.path.join(season, "storal")
    recs, days = results(os.path.join(season, "current", "run2", "FLOWAC.NAL"))
    users = storal_users(os.path.join(storal, "STORAL.SPA"))
    closing = days[-1] // 1000 * 1000 + sum(MONTHS[:9]) + 31 + (1 if days[-1] // 1000 % 4 == 0 else 0)
    used = {ident: v[2] for (kind, ident, key), v in recs.items() if kind == "D" and key == closing}
    if not used:
        fail(problems, f"current run 2: its results hold no diversion records of the closing day {iso(closing)}")
    season_use = {n: used.get(n, 0.0) for n, _, _ in users}
    class_e = sum(season_use[n] for n, cls, _ in users if cls.upper() == "E")
    expected = {}
    for n, cls, name in users:
        if cls.upper() in ("E", "S") or n in EXCLUDED_FROM_TABLE5:
            continue
        use = class_e if n == CLASS_E_SUM_USER else season_use[n] + season_use.get(ADDED_TO.get(n), 0.0)
        expected[n] = (name, use)
    shown = table5(os.path.join(storal, "STORAL.RPT"))
    wrong = []
    for n, (name, use) in expected.items():
        if n not in shown:
            wrong.append(f"user {n} {name} is not in Table 5")
        elif abs(shown[n][1] - use) > 0.11:
            wrong.append(f"user {n} {name}: Table 5 charges {shown[n][1]:.1f} AF used; the season's results hold "
                         f"{use:.1f} AF ({iso(closing)})")
    for w in wrong[:12]:
        fail(problems, "Storal " + w)
    if len(wrong) > 12:
        fail(problems, f"Storal: and {len(wrong) - 12} more users whose Table 5 use is not the season's")
    total_shown = sum(u for _, u in shown.values())
    total_season = sum(u for _, u in expected.values())
    if wrong:
        fail(problems, f"Storal Table 5: {len(wrong)} of {len(expected)} users wrong; Table 5 charges {total_shown:.1f} AF "
                       f"in all, the season's results hold {total_season:.1f} AF for them")
    console = open(os.path.join(storal, "console.txt"), errors="replace").read().splitlines()
    warnings = [l.strip() for l in console if "RUNAWAY" in l or "HAS FILL" in l]
    if warnings:
        fail(problems, f"Storal: the fill does not fit the space: {len(warnings)} warnings on its console, the first: "
                       f"\"{warnings[0]}\"")
    return closing, total_shown, total_season, len(expected), table6(os.path.join(storal, "STORAL.RPT"))


def summary(season, worst, storal):
    lines = []
    for build, program in (("current", "FLOWACPC"), ("legacy", "FLOWAC")):
        parts = []
        for run in ("run1", "run2"):
            _, days = results(os.path.join(season, build, run, "FLOWAC.NAL"))
            if days:
                parts.append(f"{run} {len(days)} days, {iso(days[0])} to {iso(days[-1])}")
        lines.append(f"{program}: days accounted: " + "; ".join(parts))
    recs = {}
    for run in ("run1", "run2"):
        r, _ = results(os.path.join(season, "current", run, "FLOWAC.NAL"))
        recs.update(r)
    reach_flows = sorted(((v[0], key) for (kind, ident, key), v in recs.items() if kind == "F" and ident == 13213000),
                         key=lambda x: (-x[0], x[1]))
    if reach_flows:
        flow, key = reach_flows[0]
        lines.append(f"Lowest reach ({LOWEST_REACH}, gauge 13213000): natural flow peaked at {flow:.1f} cfs on {iso(key)}")
    days = sorted({key for (kind, ident, key) in recs if kind == "M"})
    before_reset = [k for k in days if k % 1000 < RESET_DAY_OF_YEAR]
    if days:
        early_key, last_key = before_reset[-1] if before_reset else None, days[-1]
        def stored(key):
            return recs[("M", 99999901, key)][:5] + recs[("M", 99999902, key)][:2]
        run1 = os.path.join(season, "current", "run1")
        totals = formats.record("FLOSYS.IND", "group of totals")
        with open(os.path.join(run1, "FLOSYS.IND")) as f:
            start = [number(totals.value(k, line)) for line in f.readlines()[2:3] for k in range(7)]
        reservoir_names = formats.record("FLOWAC.IND", "group 13")
        with open(os.path.join(run1, "FLOWAC.IND")) as f:
            last = f.read().splitlines()[-1]
        names = [last[first - 1:first - 1 + w].strip() for kind, w, d, first, line in reservoir_names.fields()[:4]]
        early = stored(early_key) if early_key else [0.0] * 7
        late = stored(last_key) if last_key % 1000 >= RESET_DAY_OF_YEAR else [0.0] * 7
        lines.append(f"Storage by storage right (AF; FLOWACPC): held at the start of the season, stored by {iso(early_key)}"
                     f" (the early-season fill, before the reset), accrued since, to {iso(last_key)}:")
        for k in range(7):
            lines.append(f"  right {k + 1} ({names[STORAGE_RIGHT_RESERVOIR[k] - 1]}): {start[k]:.1f} at the start, "
                         f"{early[k]:.1f} by {iso(early_key)}, so {early[k] - start[k]:.1f} accrued in the early season;"
                         f" {late[k]:.1f} since")
        lines.append(f"  early-season fill in all, as the results carry it to {iso(last_key)}: "
                     f"{recs[('M', 99999903, last_key)][4]:.1f}")
    closing, total_shown, total_season, users, carryover = storal
    lines.append(f"Storal: Table 5 charges its {users} users {total_shown:.1f} AF of storage used to {iso(closing)}"
                 f" (the season's results hold {total_season:.1f} AF for them)")
    if carryover:
        lines.append("Year-end carryover by reservoir (Storal Table 6, AF): " +
                     ", ".join(f"{name} {c:.1f}" for name, c, _ in carryover if name != "TOTAL") +
                     "".join(f"; in all {c:.1f}" for name, c, _ in carryover if name == "TOTAL"))
    if worst:
        share, error, content, date, where = worst
        lines.append(f"Largest averaging error: {error:.1f} AF on {date} ({where}), {100 * share:.2f}% of the "
                     f"reservoirs' content {content:.1f} AF")
    return lines


def main():
    if len(sys.argv) != 2 or sys.argv[1] in ("--help", "-h"):
        print(__doc__)
        return 0 if len(sys.argv) == 2 else 2
    season = sys.argv[1]
    problems = []
    worst = None
    for build in ("current", "legacy"):
        check_carry(build, season, problems)
        w = check_averaging(build, season, problems)
        if w and (worst is None or w[0] > worst[0]):
            worst = w
    storal = check_storal(season, problems)
    print("Summary:")
    for line in summary(season, worst, storal):
        print("  " + line)
    if problems:
        print()
        print("THE EXAMPLE SEASON IS NOT RIGHT:", file=sys.stderr)
        for p in problems:
            print("  " + p, file=sys.stderr)
        return 1
    print("Checked: Table 5 use is the season's for every user, the fill fits the space, run 2 continues run 1 "
          "in both builds, the averaging error is within 1% of the content on every page.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
