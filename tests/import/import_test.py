#!/usr/bin/env python3
"""flowac-import over generated seasons of both builds, and its rules.

Daily files made by flowac-import from sources written out of a generated case's own daily
values (an RDB file per gauge, WaterML 2.0, the Water Data API's GeoJSON and CSV, CSV of the
diversions in long and wide form and of the reservoirs) give the program's outputs byte for byte
as the case's own files do. Then: --replace lists every value it changes and keeps each earlier
file under a new number; a refused import leaves the folder as it was; provisional, estimated and
missing readings are counted; a capacity season imports in under a second.

    import_test.py IMPORT FLOWACPC FLOWAC FORMATS-PRINT SOURCE-DIR [--no-timing]
"""
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

IMPORT, FLOWACPC, FLOWAC, FORMATS_PRINT, TOP = (os.path.abspath(a) for a in sys.argv[1:6])
TIMING = "--no-timing" not in sys.argv
ENV = dict(os.environ, SOURCE_DATE_EPOCH="1700000000")
DAILY = ("FLOWAC.HSF", "FLOWAC.HSD", "FLOWAC.HSR")
problems = []


def check(ok, what):
    if not ok:
        problems.append(what)
    return ok


# ---- A generated case and its daily values

def make_case(work, build, days):
    out = os.path.join(work, f"case-{build}-{days}")
    subprocess.run([sys.executable, os.path.join(TOP, "scripts", "make-example-basin.py"), "--capacity", build,
                    "--days", str(days), "--out", out], check=True, env=dict(ENV, FORMATS_PRINT=FORMATS_PRINT),
                   stdout=subprocess.DEVNULL)
    return os.path.join(out, "run")


def iso(key):
    year, doy = divmod(key, 1000)
    months = [31, 29 if year % 4 == 0 else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    m = 0
    while doy > months[m]:
        doy -= months[m]
        m += 1
    return f"{year:04d}-{m + 1:02d}-{doy:02d}"


def daily_values(folder):
    """{file: [(date key, number, [value texts])]} as the case's files hold them."""
    out = {}
    for f in DAILY:
        rows = []
        for line in open(os.path.join(folder, f)):
            number = int(line[:8])
            key = int(line[9:13]) * 1000 + int(line[13:16]) if f == "FLOWAC.HSF" else int(line[9:16])
            n = 3 if f == "FLOWAC.HSR" else 1
            rows.append((key, number, [line[16 + 7 * i:23 + 7 * i].strip() or "0" for i in range(n)]))
        out[f] = rows
    return out


def write(path, text):
    with open(path, "w", newline="") as f:
        f.write(text)
    return path


# ---- Sources written from those values

def rdb(gauge, rows):
    lines = ["# daily values of one gauge, as the national service writes them", "#",
             "agency_cd\tsite_no\tdatetime\t68478_00060_00003\t68478_00060_00003_cd", "5s\t15s\t20d\t14n\t10s"]
    for key, value, code in rows:
        lines.append(f"USGS\t{gauge}\t{iso(key)}\t{value}\t{code}")
    return "\n".join(lines) + "\n"


def waterml(series):
    """series: {gauge: [(key, value)]}"""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<wml2:Collection xmlns:wml2="http://www.opengis.net/waterml/2.0" xmlns:gml="http://www.opengis.net/gml/3.2"'
           ' xmlns:om="http://www.opengis.net/om/2.0" xmlns:sa="http://www.opengis.net/sampling/2.0"'
           ' xmlns:sams="http://www.opengis.net/samplingSpatial/2.0" xmlns:xlink="http://www.w3.org/1999/xlink"'
           ' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" gml:id="C1">']
    for gauge, points in series.items():
        out += ['  <wml2:observationMember>', f'    <om:OM_Observation gml:id="obs.{gauge}">',
                '      <om:observedProperty xlink:href="#00060" xlink:title="Discharge"/>',
                f'      <om:featureOfInterest xlink:title="{gauge}">',
                f'        <wml2:MonitoringPoint gml:id="mp.{gauge}"><gml:identifier codeSpace="USGS">USGS.{gauge}</gml:identifier></wml2:MonitoringPoint>',
                '      </om:featureOfInterest>', '      <om:result>',
                f'        <wml2:MeasurementTimeseries gml:id="ts.{gauge}">',
                '          <wml2:defaultPointMetadata><wml2:DefaultTVPMeasurementMetadata>'
                '<wml2:uom code="ft3/s"/></wml2:DefaultTVPMeasurementMetadata></wml2:defaultPointMetadata>']
        for key, value in points:
            out.append(f'          <wml2:point><wml2:MeasurementTVP><wml2:time>{iso(key)}T00:00:00-07:00</wml2:time>'
                       f'<wml2:value>{value}</wml2:value></wml2:MeasurementTVP></wml2:point>')
        out += ['        </wml2:MeasurementTimeseries>', '      </om:result>', '    </om:OM_Observation>',
                '  </wml2:observationMember>']
    return "\n".join(out + ["</wml2:Collection>"]) + "\n"


API_FIELDS = ["id", "time_series_id", "monitoring_location_id", "parameter_code", "statistic_id", "time", "value",
              "unit_of_measure", "approval_status", "qualifier", "last_modified"]


def api_features(rows, unit="ft^3/s"):
    """rows: [(gauge, key, value, approval, qualifier)] as the Water Data API's daily features."""
    return [{"type": "Feature", "id": f"f{i}", "geometry": {"type": "Point", "coordinates": [-116.2, 43.6]},
             "properties": {"id": f"f{i}", "time_series_id": f"ts-{g}", "monitoring_location_id": f"USGS-{g}",
                            "parameter_code": "00060", "statistic_id": "00003", "time": iso(key), "value": v,
                            "unit_of_measure": unit, "approval_status": a, "qualifier": q,
                            "last_modified": "2024-07-01T00:00:00+00:00"}}
            for i, (g, key, v, a, q) in enumerate(rows)]


def api_geojson(rows, unit="ft^3/s"):
    return json.dumps({"type": "FeatureCollection", "features": api_features(rows, unit), "numberReturned": len(rows)}, indent=1)


def api_csv(rows):
    lines = ["x,y," + ",".join(API_FIELDS)]
    for f in api_features(rows):
        p = f["properties"]
        cells = [str(c) for c in f["geometry"]["coordinates"]]
        for k in API_FIELDS:
            v = p[k]
            cells.append("" if v is None else '"' + ",".join(v) + '"' if isinstance(v, list) else str(v))
        lines.append(",".join(cells))
    return "\n".join(lines) + "\n"


def long_csv(rows, reservoirs=False):
    head = "date,id,content,evaporation,precipitation" if reservoirs else "date,id,value"
    return "\n".join([head] + [f"{iso(k)},{n}," + ",".join(v) for k, n, v in rows]) + "\n"


def wide_csv(rows):
    ids = sorted({n for _, n, _ in rows})
    days = {}
    for k, n, v in rows:
        days.setdefault(k, {})[n] = v[0]
    lines = ["date," + ",".join(str(i) for i in ids)]
    for k in sorted(days):
        lines.append(f"{k}," + ",".join(days[k].get(i, "") for i in ids))
    return "\n".join(lines) + "\n"


def stations(values, gauge_id=str):
    rows = ["source_id,kind,number,name"]
    for f, kind in zip(DAILY, ("gauge", "diversion", "reservoir")):
        for n in sorted({n for _, n, _ in values[f]}):
            rows.append(f"{gauge_id(n) if kind == 'gauge' else n},{kind},{n},")
    return "\n".join(rows) + "\n"


def sources(values, variant, into):
    """Writes the sources of one variant into `into`; returns their paths."""
    paths = []
    by_gauge = {}
    for k, g, v in values["FLOWAC.HSF"]:
        by_gauge.setdefault(g, []).append((k, v[0]))
    if variant == "rdb":
        for g, pts in by_gauge.items():
            paths.append(write(os.path.join(into, f"{g}.rdb"), rdb(g, [(k, v, "A") for k, v in pts])))
    elif variant == "waterml":
        paths.append(write(os.path.join(into, "gauges.xml"), waterml(by_gauge)))
    elif variant == "api":
        gauges = sorted(by_gauge)
        half = set(gauges[: len(gauges) // 2])
        rows = lambda which: [(g, k, v, "Approved", None) for g in gauges if (g in half) == which for k, v in by_gauge[g]]
        paths.append(write(os.path.join(into, "gauges.json"), api_geojson(rows(True))))
        paths.append(write(os.path.join(into, "gauges.csv"), api_csv(rows(False))))
    diversions = values["FLOWAC.HSD"]
    text = wide_csv(diversions) if variant == "waterml" else long_csv(diversions)
    paths.append(write(os.path.join(into, "diversions.csv"), text))
    paths.append(write(os.path.join(into, "reservoirs.csv"), long_csv(values["FLOWAC.HSR"], reservoirs=True)))
    return paths


# ---- Running

def run(args, cwd=None):
    return subprocess.run([IMPORT] + args, cwd=cwd, capture_output=True, text=True, timeout=120)


def program_outputs(folder, program):
    """Runs the program in a copy of `folder`; its outputs (every new file) and its streams."""
    before = set(os.listdir(folder))
    answers = open(os.path.join(folder, "answers"), "rb").read()
    p = subprocess.run([program], cwd=folder, input=answers, capture_output=True, env=ENV, timeout=300)
    out = {"exit": str(p.returncode).encode(), "stdout": p.stdout, "stderr": p.stderr}
    for f in sorted(set(os.listdir(folder)) - before):
        out[f] = open(os.path.join(folder, f), "rb").read()
    return out


def snapshot(folder):
    return {f: open(os.path.join(folder, f), "rb").read() for f in sorted(os.listdir(folder))}


def imported_folder(case, work, name, variant, values):
    folder = os.path.join(work, name)
    shutil.copytree(case, folder)
    for f in DAILY:
        os.remove(os.path.join(folder, f))
    src = os.path.join(work, name + "-sources")
    os.makedirs(src)
    table = write(os.path.join(src, "STATIONS.csv"),
                  stations(values, (lambda g: f"USGS-{g}") if variant == "api" else str))
    paths = sources(values, variant, src)
    # The import's own processor time (user and system), the least of three dry runs and the
    # import: the wall clock of a shared machine says more of the machine than of the import.
    elapsed = None
    for dry in (True, True, False):
        used = resource.getrusage(resource.RUSAGE_CHILDREN)
        t0 = time.perf_counter()
        p = run(["--stations", table, "--into", folder, "--json"] + (["--dry-run"] if dry else []) + paths)
        wall = time.perf_counter() - t0
        now = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = now.ru_utime - used.ru_utime + now.ru_stime - used.ru_stime
        if elapsed is None or cpu < elapsed[0]:
            elapsed = (cpu, wall)
    check(p.returncode == 0, f"{name}: import exit {p.returncode}: {p.stderr}")
    return folder, p, elapsed


def same_outputs(case, work, program, variants):
    values = daily_values(case)
    reference = os.path.join(work, os.path.basename(os.path.dirname(case)) + "-original")
    shutil.copytree(case, reference)
    expected = program_outputs(reference, program)
    check(expected["exit"] == b"0", f"{case}: the program ends with {expected['exit']}: {expected['stderr'][-300:]}")
    for variant in variants:
        name = os.path.basename(os.path.dirname(case)) + "-" + variant
        folder, p, _ = imported_folder(case, work, name, variant, values)
        if p.returncode != 0:
            continue
        got = program_outputs(folder, program)
        for k in sorted(set(expected) | set(got)):
            check(expected.get(k) == got.get(k), f"{name}: {k} differs from the original folder's")
        s = json.loads(p.stdout)
        check(all(st["days"] > 0 for st in s["stations"]), f"{name}: a station has no days: {s['stations'][:2]}")
        print(f"{name}: {sum(len(f['days']) for f in s['files'])} file days, "
              f"{sum(f['records'] for f in s['files'])} records; the program's {len(got)} outputs as the original's")


# ---- The rules on a small folder

STATIONS_TEXT = ("source_id,kind,number,parameter,statistic,unit,factor,name\n"
                 "13185000,gauge,13185000,,,,,Ulmar at the head\n"
                 "13186000,gauge,13186000,,,,,\n"
                 "USGS-13190500,gauge,13190500,,,m3/s,,\n"
                 "13190100,diversion,13190100,,,,,\n"
                 "R1,reservoir,13190000,,,,,\n")


def rdb_text(gauge, rows):
    return rdb(gauge, rows)


def small_sources(d, v185=("60.8", "61", "62.5")):
    """Three days of two gauges in RDB (provisional, estimated, one missing under ice), one in
    m3/s from the Water Data API, a diversion and a reservoir in CSV."""
    keys = (2024154, 2024155, 2024156)
    return [
        write(os.path.join(d, "a.rdb"), rdb_text(13185000, [(k, v, c) for k, v, c in zip(keys, v185, ("A", "P", "P:e"))])),
        write(os.path.join(d, "b.rdb"), rdb_text(13186000, [(2024154, "70", "A"), (2024155, "", "P:Ice"), (2024156, "72", "e")])),
        write(os.path.join(d, "c.json"), api_geojson([(13190500, k, "1.5", "Provisional", None) for k in keys], "m^3/s")),
        write(os.path.join(d, "d.csv"), "date,id,value,flag\n" + "".join(f"{iso(k)},13190100,10.5,A\n" for k in keys)),
        write(os.path.join(d, "r.csv"), "date,id,content,evaporation,precipitation\n" +
              "".join(f"{k},R1,380029,-0.175,0\n" for k in keys)),
    ]


def rules(work):
    d = os.path.join(work, "rules")
    os.makedirs(d)
    folder = os.path.join(d, "season")
    os.makedirs(folder)
    table = write(os.path.join(d, "STATIONS.csv"), STATIONS_TEXT)
    src = small_sources(d)

    # A dry run writes nothing and prints the records.
    p = run(["--stations", table, "--into", folder, "--dry-run"] + src)
    check(p.returncode == 0 and os.listdir(folder) == [], f"dry run: exit {p.returncode}, folder {os.listdir(folder)}: {p.stderr}")
    check("13185000P2024155    61." in p.stdout, f"dry run prints no record of 13185000 on 2024155:\n{p.stdout}")

    # The import: provisional, estimated, missing and converted readings counted.
    p = run(["--stations", table, "--into", folder, "--json"] + src)
    if not check(p.returncode == 0, f"first import: exit {p.returncode}: {p.stderr}"):
        return
    s = {st["number"]: st for st in json.loads(p.stdout)["stations"]}
    expect = {13185000: (3, 0, 2, 1, 0), 13186000: (2, 1, 0, 1, 0), 13190500: (3, 0, 3, 0, 3)}
    for n, (days, missing, prov, est, conv) in expect.items():
        got = s[n]
        check((got["days"], got["missing"], got["provisional"], got["estimated"], got["converted"]) ==
              (days, missing, prov, est, conv), f"summary of {n}: {got}")
    check(s[13186000]["missing_days"] == ["2024-06-03"] and s[13186000]["notes"] == {"Ice": 1},
          f"missing day of 13186000: {s[13186000]}")
    hsf = open(os.path.join(folder, "FLOWAC.HSF")).read().splitlines()
    check(hsf[:3] == ["13185000A2024154   60.8", "13186000A2024154    70.", "13190500P2024154  52.97"],
          f"FLOWAC.HSF begins {hsf[:3]}")  # 1.5 m3/s = 52.97 cfs
    check(len(hsf) == 8, f"FLOWAC.HSF holds {len(hsf)} records, not 8 (one reading missing)")
    hsr = open(os.path.join(folder, "FLOWAC.HSR")).read().splitlines()
    check(hsr[0] == "13190000 2024154380029. -0.175     0.", f"FLOWAC.HSR begins {hsr[:1]}")

    # The same days again: refused without --replace, the folder as it was.
    before = snapshot(folder)
    p = run(["--stations", table, "--into", folder] + src)
    check(p.returncode == 1 and "holds 2024-06-02 to 2024-06-04 already" in p.stderr, f"no --replace: {p.returncode} {p.stderr}")
    check(snapshot(folder) == before, "a refused import changed the folder")

    # --replace: every changed value listed, the earlier file kept as .1, then .2.
    d2 = os.path.join(d, "changed")
    os.makedirs(d2)
    src2 = small_sources(d2, ("60.8", "65", "62.5"))
    first = open(os.path.join(folder, "FLOWAC.HSF"), "rb").read()
    p = run(["--stations", table, "--into", folder, "--replace"] + src2)
    check(p.returncode == 0, f"--replace: exit {p.returncode}: {p.stderr}")
    changes = [l for l in p.stdout.splitlines() if l.startswith("FLOWAC.HS") and "->" in l]
    check(changes == ["FLOWAC.HSF 2024-06-03 13185000 flow: 61. -> 65."], f"--replace listed {changes}\n{p.stdout}")
    check(open(os.path.join(folder, "FLOWAC.HSF.1"), "rb").read() == first, "FLOWAC.HSF.1 is not the earlier file")
    check("kept as " + os.path.join(folder, "FLOWAC.HSF.1") in p.stdout, f"the kept file is not named:\n{p.stdout}")
    second = open(os.path.join(folder, "FLOWAC.HSF"), "rb").read()
    p = run(["--stations", table, "--into", folder, "--replace", "--json"] + src)
    check(p.returncode == 0, f"second --replace: {p.stderr}")
    ch = json.loads(p.stdout)["changes"]
    check([(c["number"], c["field"], c["before"], c["after"]) for c in ch] == [(13185000, "flow", "65.", "61.")],
          f"second --replace changes {ch}")
    check(open(os.path.join(folder, "FLOWAC.HSF.1"), "rb").read() == first, "FLOWAC.HSF.1 was overwritten")
    check(open(os.path.join(folder, "FLOWAC.HSF.2"), "rb").read() == second, "FLOWAC.HSF.2 is not the file replaced")

    # A revised file of one gauge replaces that gauge's values only; the day's other records stay.
    held = open(os.path.join(folder, "FLOWAC.HSF")).read().splitlines()
    p = run(["--stations", table, "--into", folder, "--replace",
             write(os.path.join(d, "revised.csv"), "date,id,value\n2024-06-02,13185000,60.9\n")])
    now = open(os.path.join(folder, "FLOWAC.HSF")).read().splitlines()
    check(p.returncode == 0 and "FLOWAC.HSF 2024-06-02 13185000 flow: 60.8 -> 60.9" in p.stdout, f"revised: {p.stdout}{p.stderr}")
    check(now == [("13185000 2024154   60.9" if l.startswith("13185000A2024154") else l) for l in held],
          f"a revised gauge changed other records:\n{held}\n{now}")
    check(os.path.exists(os.path.join(folder, "FLOWAC.HSF.3")) and not os.path.exists(os.path.join(folder, "FLOWAC.HSD.3")),
          "the revised flow file is not kept as .3, or the diversion file was rewritten")

    # A later day appended after the others, its last day lacking two gauges (warned, named).
    p = run(["--stations", table, "--into", folder,
             write(os.path.join(d, "late.csv"), "date,id,value\n2024-06-05,13185000,59\n")])
    check(p.returncode == 0, f"a later day: {p.stderr}")
    check("the last day 2024-06-05 lacks the reading of gauges 13186000, 13190500: the flow-accounting program does "
          "not take it as a complete day" in p.stdout, f"no last-day warning:\n{p.stdout}")
    check(open(os.path.join(folder, "FLOWAC.HSF")).read().splitlines()[-1] == "13185000 2024157    59.",
          "the later day is not the file's last")
    # A day that leaves a gap is warned of.
    p = run(["--stations", table, "--into", folder, "--dry-run",
             write(os.path.join(d, "gap.csv"), "date,id,value\n2024-06-09,13185000,59\n")])
    check("no day between 2024-06-05 and 2024-06-09" in p.stdout, f"no gap warning:\n{p.stdout}")

    # A value the program takes as no reading is written as the source says, and warned of.
    p = run(["--stations", table, "--into", folder, "--dry-run",
             write(os.path.join(d, "high.csv"), "date,id,value\n2024-06-06,13185000,9000000\n")])
    check(p.returncode == 0 and "high.csv:2:21: 9000000 is at or above 9000000: the flow-accounting program takes it "
          "as no reading" in p.stdout, f"a value at the readers' limit: {p.returncode}\n{p.stdout}{p.stderr}")

    # Refusals: exit 1, the message names the place, the folder as it was.
    def bad(name, text):
        return write(os.path.join(d, name), text)
    good = src
    refusals = [
        ("a value of more digits than seven columns", [bad("wide.csv", "date,id,value\n2024-06-20,13185000,12345678\n")],
         "wide.csv:2:21: 12345678 needs more than the 7 columns of its field: it cannot be held exactly (flow of gauge 13185000"),
        ("a value that is not a number", [bad("nan.csv", "date,id,value\n2024-06-20,13185000,12x\n")],
         "nan.csv:2:21: \"12x\" is not a number (flow of gauge 13185000 (source 13185000, 2024-06-20))"),
        ("two readings that differ", [bad("one.csv", "date,id,value\n2024-06-20,13185000,1\n"),
                                      bad("two.csv", "date,id,value\n2024-06-20,13185000,2\n")],
         "two.csv:2:21: a second reading of gauge 13185000 (source 13185000, 2024-06-20), not the same as the one at " + os.path.join(d, "one.csv:2:21")),
        ("a date that is none", [bad("date.csv", "date,id,value\n2024-02-30,13185000,1\n")], "date.csv:2:1: \"2024-02-30\" is not a date"),
        ("a file of no known kind", [bad("what.txt", "13185000 2024154   60.8\n")], "what.txt: not a source this tool reads"),
        ("a series for a reservoir", [bad("res.csv", "date,id,value\n2024-06-20,R1,5\n")], "a series for reservoir 13190000"),
        ("a unit the table does not say", [bad("unit.json", api_geojson([(13185000, 2024172, "1.5", "Approved", None)], "m^3/s"))],
         "the source gives flow of gauge 13185000 (source 13185000, 2024-06-20) in m^3/s"),
        ("a source that is missing", [os.path.join(d, "nothing.rdb")], "nothing.rdb"),
        ("a day held already", good, "holds 2024-06-02 to 2024-06-04 already"),
    ]
    for what, files, message in refusals:
        before = snapshot(folder)
        p = run(["--stations", table, "--into", folder] + files)
        check(p.returncode == 1, f"{what}: exit {p.returncode}, not 1: {p.stdout}{p.stderr}")
        check(message in p.stderr, f"{what}: the message does not say {message!r}:\n{p.stderr}")
        check("nothing was written" in p.stderr, f"{what}: does not say nothing was written:\n{p.stderr}")
        check(snapshot(folder) == before, f"{what}: the folder changed")
    # A table that cannot be used, and command lines that are wrong.
    before = snapshot(folder)
    p = run(["--stations", bad("S2.csv", "source_id,kind,number\nA,gauge,1\nB,gauge,1\n"), "--into", folder] + good)
    check(p.returncode == 1 and "S2.csv:3: gauge 1 is fed a second time" in p.stderr, f"bad table: {p.stderr}")
    for args in ([], ["--stations", table], [good[0]], ["--stations", table, "--from", "2024-13-01", good[0]],
                 ["--stations", table, "--from", "2024-06-04", "--to", "2024-06-02", good[0]], ["--bogus"]):
        p = run(args + (["--into", folder] if args else []))
        check(p.returncode == 2, f"usage {args}: exit {p.returncode}")
    check(snapshot(folder) == before, "a refused table or command line changed the folder")

    # --from/--to take only their days; a source station the table does not name is listed.
    f2 = os.path.join(d, "season2")
    os.makedirs(f2)
    extra = bad("extra.csv", "date,id,value\n2024-06-02,99999999,5\n")
    p = run(["--stations", table, "--into", f2, "--from", "2024-06-03", "--to", "2024155", extra] + good)
    check(p.returncode == 0, f"--from/--to: {p.stderr}")
    keys = {l[9:16] for l in open(os.path.join(f2, "FLOWAC.HSF"))}
    check(keys == {"2024155"}, f"--from/--to wrote the days {keys}")
    check("99999999 in " + extra + ": no station of" in p.stdout, f"an unknown source is not listed:\n{p.stdout}")


def samples(work):
    """The sample files of each form give the same records and the same counts."""
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "samples")
    expected = open(os.path.join(here, "expected-FLOWAC.HSF"), "rb").read()
    for name in ("gauges.rdb", "gauges.xml", "gauges.json", "gauges-api.csv"):
        folder = os.path.join(work, "sample-" + name)
        os.makedirs(folder)
        p = run(["--stations", os.path.join(here, "STATIONS.csv"), "--into", folder, "--json", os.path.join(here, name)])
        if not check(p.returncode == 0, f"sample {name}: exit {p.returncode}: {p.stderr}"):
            continue
        check(open(os.path.join(folder, "FLOWAC.HSF"), "rb").read() == expected, f"sample {name}: FLOWAC.HSF differs")
        st = {x["number"]: x for x in json.loads(p.stdout)["stations"]}
        got = [(st[n]["days"], st[n]["missing_days"], st[n]["provisional"], st[n]["estimated"]) for n in (13185000, 13186000)]
        check(got == [(3, [], 2, 1), (2, ["2025-07-19"], 1, 0)], f"sample {name}: summary {got}")


def capacity(work):
    case = make_case(work, "current", 366)
    values = daily_values(case)
    folder, p, elapsed = imported_folder(case, work, "capacity-rdb", "rdb", values)
    if p.returncode != 0:
        return case
    counts = {f: len({n for _, n, _ in values[f]}) for f in DAILY}
    print(f"capacity season ({len({k for k, _, _ in values['FLOWAC.HSF']})} days, {counts['FLOWAC.HSF']} gauges, "
          f"{counts['FLOWAC.HSD']} diversions, {counts['FLOWAC.HSR']} reservoirs, "
          f"{sum(len(v) for v in values.values())} records from {counts['FLOWAC.HSF'] + 2} files): imported in "
          f"{elapsed[0]:.3f} s of processor time ({elapsed[1]:.3f} s on the clock)")
    if TIMING:
        check(elapsed[0] < 1.0, f"the capacity season took {elapsed[0]:.3f} s to import, not under 1 s")
    for f in DAILY:
        got = {(k, n): v for k, n, v in daily_values(folder)[f]}
        want = {(k, n): v for k, n, v in values[f]}
        check(got.keys() == want.keys(), f"capacity: {f} holds other records")
    return case


def main():
    work = tempfile.mkdtemp(prefix="import-test-")
    try:
        rules(work)
        samples(work)
        cap = capacity(work)
        same_outputs(cap, work, FLOWACPC, ["rdb"])
        same_outputs(make_case(work, "current", 60), work, FLOWACPC, ["waterml", "api"])
        same_outputs(make_case(work, "legacy", 60), work, FLOWAC, ["rdb", "waterml", "api"])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for p in problems:
        print("FAIL:", p)
    print(f"{'no' if not problems else len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
