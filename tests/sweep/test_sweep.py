"""flowac-sweep against the programs: every scenario of a sweep (changes of every kind, a stop and
a sample) run by the program on its written folder gives what sweep.nc holds, in both builds;
manifest errors name their line before any run; a killed sweep resumes without running a
finished scenario twice; the installed command finds its package."""
import csv
import json
import os
import re
import signal
import subprocess
import sys
import time

import netCDF4
import numpy as np
import pytest

import flowac
from flowac.sweep_manifest import ManifestError
from flowac.sweep import SweepError

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sweeptest  # noqa: E402
from sweeptest import SOURCE, BIN  # noqa: E402

EVERY_KIND = """\
base = "{base}"
answers = ["Y", "Y", "Y"]
legacy = {legacy}

[[scenario]]
name = "base"

[[scenario]]
name = "dry-year"
flows = 0.6

[[scenario]]
name = "one-gauge"
flows_by_gauge = {{ 13185000 = 0.4, 13190500 = 1.3 }}

[[scenario]]
name = "more-diverted"
diversions = 1.25

[[scenario]]
name = "rights-changed"
# a right's amount with more decimals than F10.3 holds, a volume, a season window
rights = {{ 40 = {{ rightAmount = 12.34567 }}, 41 = {{ rightVolumeLimit = 50 }}, 200 = {{ rightSeasonStart = 150, rightSeasonEnd = 180 }} }}

[[scenario]]
name = "rights-removed"
remove_rights = [12, 300]

[[scenario]]
name = "low-reservoirs"
reservoir_contents = 0.5

[[scenario]]
name = "out-of-order"
rights.100.year = 1700

[sample]
count = 4
seed = 11
method = "{method}"
flows = [0.5, 1.1]
reservoir_contents = [0.3, 1.0]
rights = {{ 40 = {{ rightAmount = [1.0, 30.0] }} }}
"""


@pytest.fixture(scope="module", params=[False, True], ids=["FLOWACPC", "FLOWAC"])
def swept(request, tmp_path_factory):
    legacy = request.param
    top = tmp_path_factory.mktemp("legacy" if legacy else "current")
    base = sweeptest.example_season(str(top / "base"), legacy)
    manifest = top / "sweep.toml"
    manifest.write_text(EVERY_KIND.format(base="base", legacy="true" if legacy else "false",
                                          method="sobol" if legacy else "lhs"))
    out = str(top / "out")
    p = subprocess.run([os.path.join(BIN, "python", "flowac-sweep"), str(manifest), out, "--workers", "2",
                        "--folders", "--daily", "divCfs,reachNaturalFlow,reservoirContent"],
                       capture_output=True, text=True, env={k: v for k, v in os.environ.items() if k != "PYTHONPATH"})
    assert p.returncode == 0, p.stderr
    assert "scenarios done" in p.stderr  # progress on standard error
    return legacy, base, out


def nc(out):
    return netCDF4.Dataset(os.path.join(out, "sweep.nc"))


def kept_lines(parameters, rights):
    removed = set(json.loads(parameters).get("remove_rights", []))
    return [n for n in range(1, rights + 1) if n not in removed]


def iso_days(text):
    """An ISO date (or blank) as days since 1970-01-01 (NaN for none, as sweep.nc's fill reads)."""
    return float((np.datetime64(text, "D") - np.datetime64("1970-01-01", "D")).astype(int)) if text else np.nan


def test_each_scenario_run_by_the_program_on_its_folder_gives_what_sweep_nc_holds(swept, tmp_path):
    legacy, base, out = swept
    with nc(out) as d:
        names = list(d["scenario"][:])
        status = list(d["status"][:])
        assert names[:8] == ["base", "dry-year", "one-gauge", "more-diverted", "rights-changed", "rights-removed",
                             "low-reservoirs", "out-of-order"]
        assert names[8:] == ["sample-0001", "sample-0002", "sample-0003", "sample-0004"]
        assert status[7].startswith("stopped: ") and "OUT OF ORDER" in status[7]
        assert [s for k, s in enumerate(status) if k != 7] == ["ok"] * 11
        get = lambda name: np.ma.filled(d[name][:].astype(float), np.nan)  # noqa: E731
        v = {name: get(name) for name in d.variables if d[name].dtype != str and d[name].dimensions[:1] == ("scenario",)}
        parameters = list(d["parameters"][:])
        rights = d.dimensions["right"].size
        assert d.getncattr("program") == ("FLOWAC 1.2" if legacy else "FLOWACPC 1.9PC")
        assert "FLOWAC.RTS " in d.getncattr("base_inputs_sha256")
    # the stopped scenario: no number, and the program stops on its folder with its message
    for name, values in v.items():
        assert np.isnan(values[7]).all(), name
    status7, _, stderr = sweeptest.program_run(legacy, os.path.join(out, "folders", "out-of-order"), str(tmp_path / "stop"))
    assert status7 == 1 and "OUT OF ORDER" in stderr
    short_somewhere = False
    for k, name in enumerate(names):
        if k == 7:
            continue
        code, work, _ = sweeptest.program_run(legacy, os.path.join(out, "folders", name), str(tmp_path / name))
        assert code == 0, name
        nal = sweeptest.results_file(os.path.join(work, "FLOWAC.NAL"))
        div, keys = sweeptest.by_day(nal["D"], 0)
        assert sweeptest.within_the_results(v["divCfs"][k], div).all(), name
        assert sweeptest.within_the_results(v["diversion_season_diverted"][k], sweeptest.by_day(nal["D"], 4)[0][-1]).all(), name
        assert sweeptest.within_the_results(v["diversion_storage_used"][k], sweeptest.by_day(nal["D"], 2)[0][-1]).all(), name
        natural, _ = sweeptest.by_day(nal["F"], 0)
        assert sweeptest.within_the_results(v["reachNaturalFlow"][k], natural).all(), name
        assert sweeptest.within_the_results(v["reach_natural_flow_min"][k], natural.min(axis=0)).all(), name
        assert sweeptest.within_the_results(v["reach_natural_flow_mean"][k], natural.mean(axis=0)).all(), name
        last = open(os.path.join(work, "FLOWAC.RTS")).read().rstrip("\n").split("\n")[-1]
        junior = int(last[0:6]) * 10000 + int(last[6:8]) * 100 + int(last[8:10])
        cut = (sweeptest.by_day(nal["F"], 4)[0] != junior).sum(axis=0)
        assert (v["reach_days_priority_cut"][k] == cut).all(), name
        content, _ = sweeptest.by_day(nal["R"], 4)
        assert sweeptest.within_the_results(v["reservoirContent"][k], content).all(), name
        assert sweeptest.within_the_results(v["reservoir_content_last_day"][k], content[-1]).all(), name
        # each right's season as flowac-view finds it from the program's run of the folder
        view = str(tmp_path / (name + "-view"))
        subprocess.run([os.path.join(BIN, "tools", "flowac-view", "flowac-view"), "--run", work]
                       + (["--legacy"] if legacy else []) + [os.path.join(work, "FLOWAC.NAL"), view],
                       check=True, capture_output=True)
        lines = kept_lines(parameters[k], rights)
        seen = set()
        for row in csv.DictReader(open(os.path.join(view, "rights.csv"))):
            j = lines[int(row["right"]) - 1] - 1  # the base's line of the folder's right
            seen.add(j)
            short = int(row["part_days"]) + int(row["none_days"])
            # the sweep's full days are the days not short: the view tells apart those that asked nothing
            full = int(row["full_days"]) + int(row["asked_nothing_days"])
            got = [v[n][k][j] for n in ("right_days_in_season", "right_days_full", "right_days_short",
                                        "right_first_short_day", "right_last_short_day")]
            want = [int(row["days_in_season"]), full, short, iso_days(row["first_short"]),
                    iso_days(row["last_short"])]
            assert np.array_equal(got, want, equal_nan=True), (name, row["right"], got, want)
            assert (v["right_shortage_volume"][k][j] > 0) == (short > 0), (name, row["right"])
            if int(row["days_in_season"]):
                assert v["right_reliability"][k][j] == pytest.approx(full / int(row["days_in_season"]))
            short_somewhere |= short > 0
        # a right removed, or one that takes no part, holds no number
        others = [j for j in range(rights) if j not in seen]
        assert np.isnan(v["right_days_in_season"][k][others]).all(), name
        if name == "rights-removed":
            assert {11, 299} <= set(others)
    assert short_somewhere


def test_each_changed_value_is_what_its_file_holds(swept):
    legacy, base, out = swept
    folder = lambda name: os.path.join(out, "folders", name)  # noqa: E731
    rts = open(os.path.join(folder("rights-changed"), "FLOWAC.RTS")).read().split("\n")
    assert rts[39][15:25] == "  12.34567"  # F10.3 takes a typed point and the decimals it needs
    assert rts[40][45:51] == "    50"
    assert (rts[199][51:56], rts[199][56:61]) == ("  150", "  180")
    before = open(os.path.join(base, "FLOWAC.RTS")).read().split("\n")
    assert [k for k, (a, b) in enumerate(zip(before, rts)) if a != b] == [39, 40, 199]
    removed = open(os.path.join(folder("rights-removed"), "FLOWAC.RTS")).read().split("\n")
    assert removed == before[:11] + before[12:299] + before[300:]
    ind = open(os.path.join(folder("rights-removed"), "FLOWAC.IND")).read().split("\n")[0]
    assert int(ind[10:15]) == int(open(os.path.join(base, "FLOWAC.IND")).read()[10:15]) - 2
    # a flow times 0.6: the daily files' values in their F7.0 layout, a missing marker left alone
    hsf = flowac.Season.read(folder("dry-year")).flows
    was = flowac.Season.read(base).flows
    marker = (was["flow"] >= 9000000).to_numpy()
    assert marker.any() and (hsf["flow"][marker] == was["flow"][marker]).all()
    assert np.allclose(hsf["flow"][~marker], was["flow"][~marker] * 0.6, atol=0.005)
    for f in (hsf["flow"], flowac.Season.read(folder("more-diverted")).diversion_days["diversion"]):
        assert all(len(np.format_float_positional(x, trim="-")) <= 7 for x in f)
    with nc(out) as d:
        sampled = d["sample_rights_40_rightAmount"][:]
        assert d.getncattr("sample_method") == ("sobol" if legacy else "lhs")
        assert d.getncattr("sample_seed") == 11
    for k in range(4):
        line = open(os.path.join(folder("sample-%04d" % (k + 1)), "FLOWAC.RTS")).read().split("\n")[39]
        assert float(line[15:25]) == sampled[8 + k]  # the value recorded is the one the file holds
        assert 1.0 <= sampled[8 + k] <= 30.0


def test_summary_and_page_across_the_scenarios(swept):
    legacy, base, out = swept
    rows = list(csv.DictReader(open(os.path.join(out, "summary.csv"))))
    assert [int(r["right"]) for r in rows] == list(range(1, len(rows) + 1))  # priority order: the file's
    with nc(out) as d:
        vol = np.ma.filled(d["right_shortage_volume"][:].astype(float), np.nan)
        short = np.ma.filled(d["right_days_short"][:].astype(float), np.nan)
    ok = ~np.isnan(vol).all(axis=1)
    for r in rows:
        j = int(r["right"]) - 1
        v = vol[ok, j]
        v = v[~np.isnan(v)]
        if not len(v):
            assert r["share_short"] == ""
            continue
        assert float(r["share_short"]) == pytest.approx((short[ok, j][~np.isnan(short[ok, j])] > 0).mean(), abs=1e-4)
        assert float(r["shortage_p50_af"]) == pytest.approx(np.percentile(v, 50), abs=0.05)
    assert "rank_correlation_flows" in rows[0] and "rank_correlation_rights.40.rightAmount" in rows[0]
    page = open(os.path.join(out, "index.html")).read()
    assert page.count("<polyline") >= 5 and "Rights in priority order" in page
    log = list(csv.DictReader(open(os.path.join(out, "log.csv"))))
    assert [r["scenario"] for r in log][:2] == ["base", "dry-year"] and {r["status"] for r in log} == {"ok", "stopped"}


def test_sweep_nc_opens_in_xarray_with_its_coordinates(swept):
    xarray = pytest.importorskip("xarray")
    legacy, base, out = swept
    with xarray.open_dataset(os.path.join(out, "sweep.nc")) as d:
        assert d.sizes["scenario"] == 12 and d.sizes["reach"] == 24 and d.sizes["reservoir"] == 4
        assert list(d["reservoir"].values) == [13190000, 13194000, 13201500, 13203550]
        assert d["date"].dtype.kind == "M" and str(d["date"].values[0])[:10] == "2025-04-01"
        assert d["right_first_short_day"].dtype.kind == "M"
        assert float(d["right_reliability"].sel(scenario="base", right=1)) == 1.0
        assert d.attrs["Conventions"] == "CF-1.8"
        assert "[[scenario]]" in d.attrs["manifest"]


# ---- manifest errors: the line named, before any run, nothing written ----

ERRORS = [
    ("rights = { 9999 = { rightAmount = 1.0 } }", "right 9999 is not a line of FLOWAC.RTS"),
    ("[scenario.rights.40]\nrightAmount = 1.0\nrightAmont = 1.0", "FLOWAC.RTS has no field 'rightAmont'"),
    ("rights = { 40 = { rightAmont = 1.0 } }", "FLOWAC.RTS has no field 'rightAmont'"),
    ("rights = { 40 = { rightAmount = 123456789.5 } }", "does not fit in its field (F10.3, columns 16-25"),
    ("rights = { 40 = { year = 1911.5 } }", "is not a whole number"),
    ("\n\nflows_by_gauge = { 42 = 0.5 }", "42 is not a gauge of FLOWAC.HSF"),
    ("remove_rights = [1, 600]", "right 600 is not a line"),
    ("flows = -1", "a factor is a number of 0 or more"),
    ("diversions = 1000000", "does not fit in its field (F7.0)"),
    ("floods = 2", "'floods' is not a key of a scenario"),
    ("flows = [1", "4:"),  # TOML itself: tomllib's line and column
]


@pytest.mark.parametrize("line,message", ERRORS, ids=[e[1][:30] for e in ERRORS])
def test_a_manifest_error_names_its_line_before_any_run(line, message, tmp_path):
    sweeptest.example_season(str(tmp_path / "base"))
    text = 'base = "base"\n\n[[scenario]]\nname = "one"\n[[scenario]]\nname = "two"\n'
    # the key under test in the second scenario, on the lines after its name
    lines = text.split("\n")
    extra = line.split("\n")
    lines = lines[:6] + extra + lines[6:]
    (tmp_path / "m.toml").write_text("\n".join(lines))
    with pytest.raises(ManifestError) as e:
        flowac.sweep(str(tmp_path / "m.toml"), str(tmp_path / "out"), progress=None)
    if message == "4:":  # tomllib's own line and column
        assert re.match(r"%s:\d+:\d+: error: " % re.escape(str(tmp_path / "m.toml")), str(e.value)), str(e.value)
    else:
        assert str(e.value).startswith("%s:%d: error: " % (tmp_path / "m.toml", 6 + len(extra))), str(e.value)
        assert message in str(e.value)
    assert not os.path.exists(str(tmp_path / "out"))


SAMPLE_ERRORS = [
    ("count = 0", "count, the number of sampled scenarios"),
    ('count = 3\nmethod = "grid"', 'method is "lhs" or "sobol"'),
    ("count = 3\nrights = { 40 = { rightAmount = [1, 1e9] } }", "does not fit in F10.3"),
    ("count = 3\nrights = { 40 = { month = [1, 100] } }", "does not fit in its field (I2"),
    ("count = 3\nflows = [2, 1]", "the range's low 2 is above its high 1"),
]


@pytest.mark.parametrize("body,message", SAMPLE_ERRORS, ids=[e[1][:30] for e in SAMPLE_ERRORS])
def test_a_sample_error_names_its_line(body, message, tmp_path):
    sweeptest.example_season(str(tmp_path / "base"))
    text = 'base = "base"\n\n[sample]\nseed = 1\n' + body + "\n"
    (tmp_path / "m.toml").write_text(text)
    with pytest.raises(ManifestError) as e:
        flowac.sweep(str(tmp_path / "m.toml"), str(tmp_path / "out"), progress=None)
    want = text.split("\n").index(body.split("\n")[-1]) + 1
    assert str(e.value).startswith("%s:%d: error: " % (tmp_path / "m.toml", want)), str(e.value)
    assert message in str(e.value)


# ---- a sweep killed and resumed ----

RESUMED = """\
base = "base"
[sample]
count = 20
seed = 3
flows = [0.5, 1.5]
"""


def test_a_killed_sweep_resumes_without_running_a_finished_scenario_twice(tmp_path):
    sweeptest.example_season(str(tmp_path / "base"))
    manifest = tmp_path / "m.toml"
    manifest.write_text(RESUMED)
    out = str(tmp_path / "out")
    code = ("import sys, flowac; flowac.sweep(sys.argv[1], sys.argv[2], workers=2, piece_size=2, piece_seconds=0.2)")
    p = subprocess.Popen([sys.executable, "-c", code, str(manifest), out], start_new_session=True,
                         stderr=subprocess.DEVNULL)
    pieces = os.path.join(out, "pieces")
    deadline = time.time() + 120
    while time.time() < deadline and not (os.path.isdir(pieces) and
                                          len([n for n in os.listdir(pieces) if n.endswith(".npz")]) >= 2):
        time.sleep(0.05)
    os.killpg(p.pid, signal.SIGKILL)
    p.wait()
    assert not os.path.exists(os.path.join(out, "sweep.nc")), "the sweep ended before it was killed"
    done = set()
    for n in os.listdir(pieces):
        if n.endswith(".npz"):
            with np.load(os.path.join(pieces, n)) as z:
                done |= set(int(i) for i in z["index"])
    assert 0 < len(done) < 20
    command = [os.path.join(BIN, "python", "flowac-sweep"), str(manifest), out, "--resume", "--workers", "2"]
    # OUT exists: only --resume goes on
    again = subprocess.run(command[:3], capture_output=True, text=True)
    assert again.returncode == 1 and "exists already" in again.stderr
    # a changed manifest, a changed base: refused
    manifest.write_text(RESUMED.replace("seed = 3", "seed = 4"))
    refused = subprocess.run(command, capture_output=True, text=True)
    assert refused.returncode == 1 and "changed since the sweep began" in refused.stderr
    manifest.write_text(RESUMED)
    hsf = tmp_path / "base" / "FLOWAC.HSF"
    text = hsf.read_bytes()
    hsf.write_bytes(text + b"\n")
    refused = subprocess.run(command, capture_output=True, text=True)
    assert refused.returncode == 1 and "changed since the sweep began" in refused.stderr
    hsf.write_bytes(text)
    resumed = subprocess.run(command, capture_output=True, text=True)
    assert resumed.returncode == 0, resumed.stderr
    log = list(csv.DictReader(open(os.path.join(out, "log.csv"))))
    assert len(log) == 20 and len(set(r["scenario"] for r in log)) == 20
    assert set(k for k, r in enumerate(log) if r["session"] == "1") == done
    with nc(out) as d:
        assert list(d["status"][:]) == ["ok"] * 20
        assert not np.ma.is_masked(d["reservoir_content_last_day"][:])
    finished = subprocess.run(command, capture_output=True, text=True)
    assert finished.returncode == 0 and "finished already" in finished.stderr


def test_the_installed_command_finds_its_package_without_pythonpath(tmp_path):
    prefix = str(tmp_path / "prefix")
    subprocess.run(["cmake", "--install", BIN, "--prefix", prefix], check=True, capture_output=True)
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    p = subprocess.run([os.path.join(prefix, "bin", "flowac-sweep"), "--version"], capture_output=True, text=True,
                       env=env, cwd=str(tmp_path))
    assert (p.returncode, p.stdout.strip()) == (0, "flowac-sweep 1.0"), p.stderr
    usage = subprocess.run([os.path.join(prefix, "bin", "flowac-sweep"), "only-one"], capture_output=True, text=True,
                           env=env)
    assert usage.returncode == 2 and "MANIFEST and OUT" in usage.stderr


def test_a_base_season_that_stops_is_refused_before_out_is_made(tmp_path):
    base = sweeptest.example_season(str(tmp_path / "base"))
    rts = open(os.path.join(base, "FLOWAC.RTS")).read().split("\n")
    rts[99] = "  1700" + rts[99][6:]
    open(os.path.join(base, "FLOWAC.RTS"), "w").write("\n".join(rts))
    (tmp_path / "m.toml").write_text('base = "base"\n[[scenario]]\nname = "one"\n')
    with pytest.raises(SweepError, match="the base season stops: .*OUT OF ORDER"):
        flowac.sweep(str(tmp_path / "m.toml"), str(tmp_path / "out"), progress=None)
    assert not os.path.exists(str(tmp_path / "out"))
