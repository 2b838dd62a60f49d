"""A sweep's outputs from its pieces: OUT/sweep.nc (NetCDF-4, CF conventions), OUT/log.csv,
OUT/summary.csv and OUT/index.html. Each file is written whole under a temporary name and then
renamed; sweep.nc comes last, so that its presence says the sweep is complete."""
import csv
import datetime
import html
import io
import json
import math
import os
import shutil

import numpy as np

from .sweep_run import DAILY

FILL_INT = -1

# name: (long name, units) of the values per scenario
DESCRIPTIONS = {
    "right_days_in_season": ("days in season (measured days on which the right could take)", "1"),
    "right_days_full": ("days in season on which the right got its full amount (or was limited by its own volume or storage right)", "1"),
    "right_days_short": ("days in season on which the right got less than it asked for", "1"),
    "right_shortage_volume": ("shortage volume: what the right asked for and did not get on its short days", "acre_foot"),
    "right_first_short_day": ("first day on which the right was short", "days since 1970-01-01"),
    "right_last_short_day": ("last day on which the right was short", "days since 1970-01-01"),
    "right_reliability": ("reliability: days full over days in season", "1"),
    "diversion_season_diverted": ("diverted to date on the last measured day (divDivertedToDate)", "acre_foot"),
    "diversion_storage_used": ("storage used to date on the last measured day (divStorageUsedToDate)", "acre_foot"),
    "reach_natural_flow_min": ("least daily natural flow of the measured days (reachNaturalFlow)", "ft3 s-1"),
    "reach_natural_flow_mean": ("mean daily natural flow of the measured days (reachNaturalFlow)", "ft3 s-1"),
    "reach_days_priority_cut": ("measured days on which the last right in priority on the reach was senior to the file's most junior right", "1"),
    "reservoir_content_last_day": ("content on the last measured day (reservoirContent)", "acre_foot"),
}
DAILY_UNITS = {"divCfs": "ft3 s-1", "divStorageCfs": "ft3 s-1", "divStorageUsedToDate": "acre_foot",
               "divStorageRemaining": "acre_foot", "divDivertedToDate": "acre_foot", "reservoirEvapToDate": "acre_foot",
               "reservoirEvapCfs": "ft3 s-1", "reservoirAccrualCfs": "ft3 s-1", "reservoirStoredTotal": "acre_foot",
               "reservoirContent": "acre_foot", "reachNaturalFlow": "ft3 s-1", "reachActualFlow": "ft3 s-1",
               "reachStoredFlow": "ft3 s-1", "reachGain": "ft3 s-1", "lastRightDate": "1"}


def _atomic_replace(tmp, path):
    os.replace(tmp, path)


def _collect(pieces, names, count):
    """The pieces' rows in scenario order: {name: array (scenario, ...)}, status, log rows."""
    order = {}
    for p in pieces:
        for row, k in enumerate(p["index"]):
            order.setdefault(int(k), (p, row))  # a scenario is in one piece
    missing = [k for k in range(count) if k not in order]
    if missing:
        raise RuntimeError("scenarios %s have no results" % missing[:5])
    values = {n: np.stack([order[k][0][n][order[k][1]] for k in range(count)]) for n in names}
    status = [str(order[k][0]["status"][order[k][1]]) for k in range(count)]
    log = [{f: order[k][0][f][order[k][1]] for f in ("host", "pid", "started", "seconds", "session")}
           for k in range(count)]
    return values, status, log


def _parameter_name(p):
    return "sample_" + p.replace(".", "_")


def write_all(out, m, coords, names, pieces, daily):
    values, status, log = _collect(pieces, names, len(m.scenarios))
    _log_csv(out, m, status, log)
    _summary(out, m, coords, values, status)
    path = os.path.join(out, "sweep.nc")
    _netcdf(path, m, coords, values, status, daily)
    shutil.rmtree(os.path.join(out, "pieces"), ignore_errors=True)
    return path


def _write_text(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="") as f:
        f.write(text)
        f.flush()
        os.fsync(f.fileno())
    os.replace(tmp, path)


def _log_csv(out, m, status, log):
    buf = io.StringIO()
    w = csv.writer(buf, lineterminator="\n")
    w.writerow(["scenario", "status", "session", "host", "pid", "started", "seconds"])
    for s, st, row in zip(m.scenarios, status, log):
        started = datetime.datetime.fromtimestamp(float(row["started"]), datetime.timezone.utc)
        w.writerow([s["name"], "ok" if st == "ok" else "stopped", int(row["session"]), str(row["host"]),
                    int(row["pid"]), started.isoformat(timespec="milliseconds").replace("+00:00", "Z"),
                    "%.4f" % float(row["seconds"])])
    _write_text(os.path.join(out, "log.csv"), buf.getvalue())


def _scenario_parameters(s):
    """A scenario's changes as JSON text, keys sorted (the same text wherever it runs)."""
    d = {k: v for k, v in s.items() if not k.startswith("_") and k not in ("name", "sampled")}
    if "rights" in d:
        d["rights"] = {str(n): f for n, f in sorted(d["rights"].items())}
    if "flows_by_gauge" in d:
        d["flows_by_gauge"] = {str(g): f for g, f in sorted(d["flows_by_gauge"].items())}
    return json.dumps(d, sort_keys=True)


def _netcdf(path, m, coords, values, status, daily):
    import netCDF4
    tmp = path + ".tmp"
    if os.path.exists(tmp):
        os.remove(tmp)
    ds = netCDF4.Dataset(tmp, "w", format="NETCDF4")
    try:
        S = len(m.scenarios)
        ds.createDimension("scenario", S)
        for dim in ("right", "diversion", "reach", "reservoir"):
            ds.createDimension(dim, coords.shapes[dim])
        if daily:
            ds.createDimension("date", coords.shapes["date"])

        def strings(name, dims, data, **attrs):
            v = ds.createVariable(name, str, dims)
            v[:] = np.array(list(data), dtype=object)
            v.setncatts(attrs)
            return v

        def var(name, dtype, dims, data, fill=None, **attrs):
            v = ds.createVariable(name, dtype, dims, fill_value=fill)
            v.setncatts(attrs)
            v[:] = data
            return v

        strings("scenario", ("scenario",), [s["name"] for s in m.scenarios], long_name="scenario name")
        var("right", "i4", ("right",), coords.rights, long_name="right's line number in FLOWAC.RTS (priority order)")
        var("diversion", "i4", ("diversion",), coords.diversions, long_name="diversion number (divNumber)")
        var("reach", "i4", ("reach",), coords.reaches, long_name="reach number")
        var("reservoir", "i4", ("reservoir",), coords.reservoirs, long_name="reservoir's gauge number (resStationNo)")
        var("right_priority_date", "i4", ("right",), coords.right_date, long_name="priority date as yyyymmdd (rightDate)")
        var("right_diversion", "i4", ("right",), coords.right_diversion, long_name="the right's diversion number (rightDivNo)")
        var("right_amount", "f8", ("right",), coords.right_amount, long_name="the base season's rightAmount",
            units="ft3 s-1")
        strings("diversion_name", ("diversion",), coords.diversion_names, long_name="divName")
        var("reach_gauge", "i4", ("reach",), coords.reach_gauge, long_name="the reach's gauge number (flowStationNo)")
        strings("status", ("scenario",), status,
                long_name="\"ok\" for a scenario that ran to its end, else \"stopped: \" and the problem's message")
        strings("parameters", ("scenario",), [_scenario_parameters(s) for s in m.scenarios],
                long_name="the scenario's changes of the base season (JSON)")
        for key, what in (("flows", "factor on every gauge's daily flow"),
                          ("diversions", "factor on every daily diversion"),
                          ("reservoir_contents", "factor on the reservoirs' first-day contents")):
            if any(key in s for s in m.scenarios):
                var(key + "_factor", "f8", ("scenario",), [s.get(key, np.nan) for s in m.scenarios], np.nan,
                    long_name=what + " (missing: not changed)")
        for p in m.parameters:
            var(_parameter_name(p), "f8", ("scenario",), [s["sampled"].get(p, np.nan) for s in m.scenarios], np.nan,
                long_name="sampled %s (as the file holds it)" % p)
        ok = np.array([st == "ok" for st in status])
        for name in values:
            if name.startswith("daily_"):
                continue
            dim = name.split("_", 1)[0]
            data = values[name]
            long_name, units = DESCRIPTIONS[name]
            integer = data.dtype.kind == "i"
            attrs = {"long_name": long_name, "units": units}
            if name.endswith("_day"):
                attrs["calendar"] = "standard"
            if name == "right_shortage_volume" or name == "right_reliability":
                attrs["coordinates"] = "right_priority_date"
            var(name, "i4" if integer else "f8", ("scenario", dim), data, FILL_INT if integer else np.nan, **attrs)
        if daily:
            days = (coords.dates - np.datetime64("1970-01-01", "D")).astype(np.int64)
            var("date", "i4", ("date",), days, units="days since 1970-01-01", calendar="standard",
                standard_name="time", long_name="measured day")
            for name in daily:
                station = DAILY[name][1]
                var(name, "f8", ("scenario", "date", station), values["daily_" + name], np.nan,
                    long_name="%s of every measured day, as the run computed it (the results file holds it to 0.1)"
                    % name, units=DAILY_UNITS[name])
        base_files = "\n".join("%s %s" % (n, h) for n, h in m.base_hashes.items())
        ds.setncatts({
            "Conventions": "CF-1.8",
            "title": "flowac-sweep: %d scenarios of the season in %s" % (S, os.path.basename(os.path.normpath(m.base))),
            "source": "%s, run in memory by the Python package flowac (flowac-sweep)" % coords.program,
            "program": coords.program,
            "manifest": m.text,
            "base_inputs_sha256": base_files,
            "answers": "\n".join(m.answers),
            "scenarios_ok": int(ok.sum()),
            "scenarios_stopped": int((~ok).sum()),
        })
        if m.sample is not None:
            ds.setncatts({"sample_method": m.sample.get("method", "lhs"), "sample_seed": int(m.sample.get("seed", 0)),
                          "sample_count": int(m.sample["count"]),
                          "sample_parameters": " ".join(m.parameters),
                          "sample_drawn_with": "scipy.stats.qmc"})
    finally:
        ds.close()
    os.replace(tmp, path)


# ---- across the scenarios ----

def _iso_priority(d):
    d = int(d)
    return "%04d-%02d-%02d" % (d // 10000, d // 100 % 100, d % 100)


def _summary(out, m, coords, values, status):
    ok = np.array([st == "ok" for st in status])
    vol = values["right_shortage_volume"][ok]
    short = values["right_days_short"][ok]
    sampled = [p for p in m.parameters]
    samples = np.array([[s["sampled"].get(p, np.nan) for p in sampled] for s in m.scenarios])[ok] if sampled else None
    rows = []
    for j, line in enumerate(coords.rights):
        v = vol[:, j]
        v = v[np.isfinite(v)]
        row = {"right": int(line), "priority_date": _iso_priority(coords.right_date[j]),
               "diversion": int(coords.right_diversion[j]), "amount_cfs": "%.3f" % coords.right_amount[j]}
        if len(v):
            n_short = int((short[:, j] > 0).sum())
            row.update(scenarios=len(v), share_short="%.4f" % (n_short / len(v)),
                       shortage_p10_af="%.1f" % np.percentile(v, 10), shortage_p50_af="%.1f" % np.percentile(v, 50),
                       shortage_p90_af="%.1f" % np.percentile(v, 90))
        else:
            row.update(scenarios=0, share_short="", shortage_p10_af="", shortage_p50_af="", shortage_p90_af="")
        for k, p in enumerate(sampled):
            row["rank_correlation_" + p] = _spearman(samples[:, k], vol[:, j]) if samples is not None else ""
        rows.append(row)
    header = ["right", "priority_date", "diversion", "amount_cfs", "scenarios", "share_short", "shortage_p10_af",
              "shortage_p50_af", "shortage_p90_af"] + ["rank_correlation_" + p for p in sampled]
    buf = io.StringIO()
    w = csv.DictWriter(buf, header, lineterminator="\n")
    w.writeheader()
    for r in rows:
        w.writerow(r)
    _write_text(os.path.join(out, "summary.csv"), buf.getvalue())
    _write_text(os.path.join(out, "index.html"), _page(m, coords, values, ok, rows, sampled))


def _spearman(x, y):
    good = np.isfinite(x) & np.isfinite(y)
    x, y = x[good], y[good]
    if len(x) < 3 or np.all(x == x[0]) or np.all(y == y[0]):
        return ""
    from scipy.stats import spearmanr
    rho = spearmanr(x, y).correlation
    return "" if not np.isfinite(rho) else "%.3f" % rho


STYLE = ("body{font-family:sans-serif;margin:24px;color:#222;max-width:1120px}\n"
         "h1{font-size:22px}h2{font-size:16px;margin:24px 0 4px}\n"
         ".chart{width:100%;height:auto;display:block}\n"
         "table{border-collapse:collapse;font-size:12px;margin:6px 0}th,td{border:1px solid #ccc;padding:2px 6px;"
         "text-align:right;white-space:nowrap}th{background:#eee;white-space:normal}\n"
         ".note{font-size:13px;color:#555}\n"
         ".scroll{max-height:480px;overflow-y:auto;display:inline-block;border:1px solid #ddd}thead th{position:sticky;top:0}\n"
         ".swatch{display:inline-block;width:14px;height:4px;margin-right:6px;vertical-align:middle}\n"
         ".legend{list-style:none;padding:0;margin:4px 0 0 70px;font-size:13px}.legend li{display:inline-block;margin-right:16px}\n")
COLOURS = ("#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf")


def _exceedance(series, unit):
    """An SVG of exceedance curves: for each named series, its values across the scenarios sorted
    from the largest, against the share of scenarios that reach them."""
    series = [(n, np.sort(v[np.isfinite(v)])[::-1]) for n, v in series]
    series = [(n, v) for n, v in series if len(v)]
    if not series:
        return "<p class=\"note\">No scenario ran to its end.</p>\n"
    lo = min(float(v.min()) for _, v in series)
    hi = max(float(v.max()) for _, v in series)
    if hi == lo:
        hi = lo + 1
    W, H, L, T, B = 900, 300, 70, 10, 40
    x = lambda p: L + p * (W - L - 10)  # noqa: E731
    y = lambda v: T + (hi - v) / (hi - lo) * (H - T - B)  # noqa: E731
    svg = ["<svg class=\"chart\" viewBox=\"0 0 %d %d\" role=\"img\">" % (W, H)]
    for k in range(5):
        v = lo + (hi - lo) * k / 4
        svg.append("<line x1=\"%d\" x2=\"%d\" y1=\"%.1f\" y2=\"%.1f\" stroke=\"#eee\"/>"
                   "<text x=\"%d\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\">%.1f</text>"
                   % (L, W - 10, y(v), y(v), L - 4, y(v) + 4, v))
    for k in range(6):
        p = k / 5
        svg.append("<text x=\"%.1f\" y=\"%d\" font-size=\"11\" text-anchor=\"middle\">%d%%</text>" % (x(p), H - B + 16, p * 100))
    svg.append("<text x=\"%d\" y=\"%d\" font-size=\"11\">share of scenarios reaching the value (%s)</text>"
               % (L, H - 6, html.escape(unit)))
    legend = []
    for i, (name, v) in enumerate(series):
        c = COLOURS[i % len(COLOURS)]
        n = len(v)
        pts = " ".join("%.1f,%.1f" % (x((k + 1) / (n + 1)), y(float(val))) for k, val in enumerate(v))
        svg.append("<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"1.5\" points=\"%s\"><title>%s</title></polyline>"
                   % (c, pts, html.escape(name)))
        legend.append("<li><span class=\"swatch\" style=\"background:%s\"></span>%s</li>" % (c, html.escape(name)))
    svg.append("</svg>")
    return "\n".join(svg) + "\n<ul class=\"legend\">" + "".join(legend) + "</ul>\n"


def _page(m, coords, values, ok, rows, sampled):
    S = len(m.scenarios)
    out = ["<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Sweep of %s</title>\n<style>\n%s</style>\n</head>\n<body>\n"
           % (html.escape(os.path.basename(os.path.normpath(m.base))), STYLE)]
    out.append("<h1>Sweep of %s: %d scenarios</h1>\n" % (html.escape(os.path.basename(os.path.normpath(m.base))), S))
    out.append("<p class=\"note\">%d ran to their end, %d stopped (their status in sweep.nc). %s.</p>\n"
               % (int(ok.sum()), int((~ok).sum()), html.escape(coords.program)))
    out.append("<h2>Rights in priority order</h2>\n<p class=\"note\">The share of the scenarios that ran in which the "
               "right was short on at least one day in season, and the 10th, 50th and 90th percentile of its shortage "
               "volume (AF) across them%s.</p>\n" % (
                   "; for the sample, the rank correlation (Spearman) of each sampled factor with the right's shortage"
                   if sampled else ""))
    head = ["Right", "Priority", "Diversion", "cfs", "Short in", "P10 AF", "P50 AF", "P90 AF"] + sampled
    out.append("<div class=\"scroll\"><table>\n<thead><tr>%s</tr></thead>\n<tbody>\n"
               % "".join("<th>%s</th>" % html.escape(h) for h in head))
    for r in rows:
        share = "" if r["share_short"] == "" else "%.0f%%" % (100 * float(r["share_short"]))
        cells = [r["right"], r["priority_date"], r["diversion"], r["amount_cfs"], share, r["shortage_p10_af"],
                 r["shortage_p50_af"], r["shortage_p90_af"]] + [r["rank_correlation_" + p] for p in sampled]
        out.append("<tr>%s</tr>\n" % "".join("<td>%s</td>" % html.escape(str(c)) for c in cells))
    out.append("</tbody></table></div>\n")
    gauged = set(coords.gauged)
    reaches = [("reach %d (gauge %d)" % (coords.reaches[k], coords.reach_gauge[k]),
                values["reach_natural_flow_mean"][ok][:, k]) for k in range(len(coords.reaches))
               if int(coords.reach_gauge[k]) in gauged]
    out.append("<h2>Natural flow of the gauged reaches</h2>\n<p class=\"note\">Each reach's mean daily natural flow "
               "of the measured days, across the scenarios (cfs).</p>\n")
    out.append(_exceedance(reaches, "cfs"))
    out.append("<h2>Reservoir contents on the last day</h2>\n")
    out.append(_exceedance([("reservoir %d" % coords.reservoirs[k], values["reservoir_content_last_day"][ok][:, k])
                            for k in range(len(coords.reservoirs))], "AF"))
    out.append("</body>\n</html>\n")
    return "".join(out)
