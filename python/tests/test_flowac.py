"""The package flowac against the programs: the end-to-end cases and a capacity case byte for
byte in both builds, a season written back unchanged and changed, the stops of the robustness
catalogue, runs on threads."""
import concurrent.futures
import datetime
import glob
import os
import re
import shutil
import subprocess
import sys

import numpy
import pandas
import pytest

import flowac

SOURCE = os.environ.get("FLOWAC_SOURCE", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BIN = os.environ.get("FLOWAC_BIN", os.path.join(SOURCE, "build", "normal"))
EPOCH = "1700000000"
CASES = sorted(d for d in glob.glob(os.path.join(SOURCE, "tests", "cases", "flowac*")) if os.path.isdir(d))


@pytest.fixture(autouse=True)
def fixed_date(monkeypatch):
    monkeypatch.setenv("SOURCE_DATE_EPOCH", EPOCH)


def answers_of(folder):
    path = os.path.join(folder, "answers")
    return open(path).read().split("\n") if os.path.exists(path) else []


def outputs(season, answers):
    """What run() leaves: (status, files, console)."""
    try:
        r = season.run(answers=answers)
        return 0, r.files(), r.console
    except flowac.InputError as e:
        return e.status, e.files(), None


def program_run(exe, folder, answers, work):
    """The program in a copy of `folder`: (status, the files it created, standard output)."""
    os.makedirs(work)
    inputs = set()
    for n in flowac.INPUT_FILES:
        if os.path.isdir(os.path.join(folder, n)):  # a folder in a file's place, as it is
            os.mkdir(os.path.join(work, n))
            inputs.add(n)
        elif os.path.exists(os.path.join(folder, n)):
            shutil.copy(os.path.join(folder, n), work)
            inputs.add(n)
    p = subprocess.run([exe], cwd=work, input="".join(a + "\n" for a in answers).encode(), capture_output=True,
                       env=dict(os.environ, SOURCE_DATE_EPOCH=EPOCH))
    files = {n: open(os.path.join(work, n), "rb").read() for n in os.listdir(work) if n not in inputs}
    return p.returncode, files, p.stdout.decode("latin-1")


def builds_of(case):
    name = os.path.basename(case)
    if name.endswith("both-builds"):
        return [False, True]
    return [name.startswith("flowac-")]


@pytest.mark.parametrize("case", CASES, ids=os.path.basename)
def test_end_to_end_cases_are_the_programs_outputs(case):
    if any(re.fullmatch(r"FLOWAC\.(RPT|NAL|R\d\d+)", n) for n in os.listdir(case)):
        pytest.skip("an output left in the folder: a run in memory writes none to refuse")
    expected = os.path.join(case, "expected")
    want = {n: open(os.path.join(expected, n), "rb").read() for n in os.listdir(expected) if n not in ("stdout", "status")}
    status = int(open(os.path.join(expected, "status")).read().strip())
    legacy = os.path.basename(case).startswith("flowac-")
    season = flowac.Season.read(case, legacy=legacy)
    got_status, files, console = outputs(season, answers_of(case))
    assert got_status == status
    assert files == want
    if console is not None:
        assert console == open(os.path.join(expected, "stdout"), encoding="latin-1").read()


@pytest.mark.parametrize("case", CASES, ids=os.path.basename)
def test_a_season_written_unchanged_is_every_input_byte_for_byte(case, tmp_path):
    flowac.Season.read(case).write(str(tmp_path / "out"))
    for n in flowac.INPUT_FILES:
        assert open(os.path.join(case, n), "rb").read() == open(str(tmp_path / "out" / n), "rb").read(), n


@pytest.fixture(scope="module", params=[False, True], ids=["current", "legacy"])
def capacity(request, tmp_path_factory):
    out = str(tmp_path_factory.mktemp("capacity") / "basin")
    subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "make-example-basin.py"), "--capacity",
                    "legacy" if request.param else "current", "--out", out], check=True, capture_output=True)
    return request.param, os.path.join(out, "run")


def exe(legacy):
    return os.path.join(BIN, "FLOWAC" if legacy else "FLOWACPC")


def test_capacity_case_is_the_programs_run_and_writes_back(capacity, tmp_path):
    legacy, folder = capacity
    season = flowac.Season.read(folder, legacy=legacy)
    answers = answers_of(folder)
    want = program_run(exe(legacy), folder, answers, str(tmp_path / "program"))
    r = season.run(answers=answers)
    assert (0, r.files(), r.console) == want
    season.write(str(tmp_path / "written"))
    for n in flowac.INPUT_FILES:
        assert open(os.path.join(folder, n), "rb").read() == open(str(tmp_path / "written" / n), "rb").read(), n
    # the results as tables: one row per measured day and station
    days = r.system["date"].nunique()
    assert len(r.diversions) == days * len(season.diversions)
    assert len(r.system) == 3 * days
    assert r.diversions["date"].dtype.kind == "M"
    assert set(r.takes["limit"].cat.categories) >= {"none", "water"}
    assert_results_are_the_files_unrounded(r)


def problems(r):
    return [vars(p) for p in r.problems]


def unwritten(summary):
    """The run summary but its line of the files written."""
    return [l for l in summary if not re.search(r": (wrote |no file written)", l)]


def without_files_is_the_full_run(season, answers):
    """A run with files=False gives what the full run gives: the status, the stop and problems,
    the console, the results and takes value for value; its files() raise."""
    def outcome(files):
        try:
            return season.run(answers=answers, files=files), None
        except flowac.InputError as e:
            return None, e
    full, full_stop = outcome(True)
    bare, bare_stop = outcome(False)
    assert (full is None) == (bare is None)
    if full is None:
        assert (bare_stop.status, problems(bare_stop), str(bare_stop)) == (full_stop.status, problems(full_stop), str(full_stop))
        with pytest.raises(flowac.NoFilesError, match="files=False"):
            bare_stop.files()
        return
    for table in ("diversions", "reservoirs", "reaches", "system", "takes"):
        pandas.testing.assert_frame_equal(getattr(bare, table), getattr(full, table), check_exact=True, obj=table)
    assert (problems(bare), bare.console) == (problems(full), full.console)
    assert unwritten(bare.summary) == unwritten(full.summary)
    with pytest.raises(flowac.NoFilesError, match="files=False"):
        bare.files()
    return full


@pytest.mark.parametrize("case", CASES, ids=os.path.basename)
def test_a_run_without_files_gives_the_full_runs_results_and_takes(case):
    legacy = os.path.basename(case).startswith("flowac-")
    without_files_is_the_full_run(flowac.Season.read(case, legacy=legacy), answers_of(case))


def test_the_capacity_case_without_files_gives_the_full_runs_results_and_takes(capacity):
    legacy, folder = capacity
    full = without_files_is_the_full_run(flowac.Season.read(folder, legacy=legacy), answers_of(folder))
    assert len(full.takes) > 0 and len(full.diversions) > 0


def results_file_values(text, kind):
    """The values of the results file's records of one kind, read from their columns."""
    fields = [f for f in flowac._definitions()[("FLOWAC.NAL", kind)]["fields"] if f[4] != "A"]
    rows = [l for l in text.decode("latin-1").split("\n") if len(l) > 8 and l[8] == kind]
    return [[float(l[f[1] - 1:f[2]].strip() or 0) for f in fields] for l in rows], [f[0] for f in fields]


def assert_results_are_the_files_unrounded(r):
    """The result's tables hold the results file's records, row for row, their values those
    the file holds before its rounding to 0.1; some value is not a tenth (none rounded)."""
    unrounded = 0
    for kind, table in (("D", r.diversions), ("R", r.reservoirs), ("F", r.reaches), ("M", r.system)):
        rows, names = results_file_values(r.files()["FLOWAC.NAL"], kind)
        assert len(rows) == len(table), kind
        if not rows:
            continue
        got = table[names].to_numpy(dtype=float)
        want = numpy.array(rows)
        assert (abs(got - want) <= 0.05 + 1e-6 * abs(want)).all(), kind
        unrounded += int((abs(got * 10 - numpy.round(got * 10)) > 1e-3).sum())
    assert unrounded > 0


def test_a_changed_season_written_and_run_by_the_program_gives_what_run_gave(tmp_path):
    case = os.path.join(SOURCE, "tests", "cases", "flowacpc-day-227")
    season = flowac.Season.read(case)
    answers = answers_of(case)
    before = season.run(answers=answers)
    season.rights.loc[1, "rightAmount"] = season.rights.loc[1, "rightAmount"] / 3  # many decimals
    season.flows.loc[0, "flow"] = 597.3
    season.rights.loc[2, "rightVolumeLimit"] = 12.5
    season.control["resultsListingLimit"] = 7
    after = season.run(answers=answers)
    assert after.files() != before.files()
    season.write(str(tmp_path / "changed"))
    text = open(str(tmp_path / "changed" / "FLOWAC.HSF")).read().split("\n")[0]
    assert text[16:23] == "  597.3"  # F7.0 takes a typed point
    status, files, console = program_run(exe(False), str(tmp_path / "changed"), answers, str(tmp_path / "run"))
    assert (status, files, console) == (0, after.files(), after.console)
    assert open(str(tmp_path / "changed" / "FLOWAC.IND")).read().split("\n")[1][:5] == "    7"
    # the lines not changed keep their text
    old = open(os.path.join(case, "FLOWAC.RTS")).read().split("\n")
    new = open(str(tmp_path / "changed" / "FLOWAC.RTS")).read().split("\n")
    assert [k for k, (a, b) in enumerate(zip(old, new)) if a != b] == [1, 2]


@pytest.mark.parametrize("table,column,value", [
    ("rights", "rightAmount", 123456789.5),  # F10.3: too wide
    ("diversions", "divReach", 12345678901),  # I10
    ("rights", "year", 2.5),                  # I6: not a whole number
    ("diversions", "divName", "A NAME FAR TOO LONG"),
])
def test_a_value_its_field_cannot_hold_is_refused_naming_table_row_and_column(table, column, value, tmp_path):
    season = flowac.Season.read(os.path.join(SOURCE, "tests", "cases", "flowacpc-day-227"))
    t = getattr(season, table)
    if isinstance(value, str) or isinstance(value, float):
        t[column] = t[column].astype(object)
    t.loc[1, column] = value
    with pytest.raises(ValueError, match=r"%s row 1 column %s" % (table, column)):
        season.write(str(tmp_path / "out"))
    with pytest.raises(ValueError, match=r"%s row 1 column %s" % (table, column)):
        season.run()
    assert not os.path.exists(str(tmp_path / "out"))


DAY_227 = os.path.join(SOURCE, "tests", "cases", "flowacpc-day-227")


def assert_program_gives_run(season, answers, tmp_path, name):
    """The season written into a new folder and run there by the program gives the outputs
    run() gives in memory; the written folder read back holds the same tables."""
    got = season.run(answers=answers)
    folder = str(tmp_path / name)
    season.write(folder)
    status, files, console = program_run(exe(False), folder, answers, str(tmp_path / (name + "-run")))
    assert (status, files, console) == (0, got.files(), got.console)
    return flowac.Season.read(folder), got


def test_the_control_file_whole_is_the_seasons_control(tmp_path):
    season = flowac.Season.read(DAY_227)
    c = season.control
    # every group, as long as group 1 counts it
    assert c["reachDown"] == [2, 3, 0] and c["reportStreams"] == [2, 0, 0]
    assert c["reachName"] == ["HEADWATER REACH", "MILL REACH", "LOWER REACH"]
    assert all(len(c[g]) == c["reachCount"] for g in ("reachOrder", "reachAvgDays", "reachFlowLag", "reachName"))
    assert len(c["resName"]) == c["reservoirCount"] and len(c["gaugedReach"]) == c["flowStationCount"]
    answers = answers_of(DAY_227)
    before = season.run(answers=answers)
    c["reachAvgDays"][1] = 1
    c["reachName"][0] = "UPPER REACH"
    back, after = assert_program_gives_run(season, answers, tmp_path, "changed")
    assert after.files() != before.files()
    assert back.control == season.control
    old = open(os.path.join(DAY_227, "FLOWAC.IND")).read().split("\n")
    new = open(str(tmp_path / "changed" / "FLOWAC.IND")).read().split("\n")
    changed = [k for k, (a, b) in enumerate(zip(old, new)) if a != b]
    assert len(old) == len(new) and len(changed) == 2  # the two lines of the values changed
    # a group made longer than its count, or a count changed without its groups: refused
    for change in (lambda c: c["reachDown"].append(0), lambda c: c.__setitem__("reservoirCount", 2)):
        s = flowac.Season.read(DAY_227)
        change(s.control)
        with pytest.raises(ValueError, match=r"control: \w+ holds \d+ values, \w+ asks for \d+"):
            s.write(str(tmp_path / "refused"))
        assert not os.path.exists(str(tmp_path / "refused"))


def test_rights_removed_added_and_moved_are_written_as_the_rights_file_would_hold_them(tmp_path):
    import pandas
    answers = answers_of(DAY_227)
    season = flowac.Season.read(DAY_227)
    season.rights.drop(index=5, inplace=True)
    back, removed = assert_program_gives_run(season, answers, tmp_path, "removed")
    assert back.control["rightCount"] == 7
    assert back.rights.equals(season.rights.reset_index(drop=True))
    assert "right 6" not in removed.summary  # no take of the right removed
    # the other lines as they were read
    old = open(os.path.join(DAY_227, "FLOWAC.RTS")).read().split("\n")
    assert open(str(tmp_path / "removed" / "FLOWAC.RTS")).read().split("\n") == old[:5] + old[6:]

    season = flowac.Season.read(DAY_227)
    new = season.rights.loc[[2]].copy()
    new["rightAmount"] = 4.25
    new.index = [100]  # a label not read: a new line
    season.rights = pandas.concat([season.rights.loc[:2], new, season.rights.loc[3:]])
    back, added = assert_program_gives_run(season, answers, tmp_path, "added")
    assert back.control["rightCount"] == 9 and len(back.rights) == 9
    assert back.rights.loc[3, "rightAmount"] == 4.25 and back.rights.loc[3, "year"] == 1870
    assert added.takes["right"].max() == 9

    # the daily files keep their records: rows removed there are refused, naming the table
    season = flowac.Season.read(DAY_227)
    season.flows.drop(index=0, inplace=True)
    with pytest.raises(ValueError, match=r"flows: rows added, removed or moved"):
        season.run(answers=answers)


def test_a_file_the_readers_refuse_is_the_programs_own_problem(tmp_path):
    for name, make, kind in (("FLOWAC.HSR", os.remove, "fileMissing"), ("FLOWAC.ALD", lambda p: (os.remove(p), os.mkdir(p)), "fileUnusable")):
        folder = str(tmp_path / kind)
        shutil.copytree(DAY_227, folder)
        make(os.path.join(folder, name))
        status, _, console = program_run(exe(False), folder, answers_of(folder), str(tmp_path / (kind + "-run")))
        with pytest.raises(flowac.InputError) as e:
            flowac.Season.read(folder)
        p = e.value.problems[0]
        assert (status, p.kind, p.file) == (1, kind, name)
        assert p.message.strip() in console  # the message the program shows, word for word


def test_runs_one_after_another_take_the_memory_of_the_runs_before():
    def resident():
        return int(open("/proc/self/statm").read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
    season = flowac.Season.read(DAY_227)
    answers = answers_of(DAY_227)
    first = season.run(answers=answers).files()
    for _ in range(20):
        season.run(answers=answers).takes
    warm = resident()
    for _ in range(300):
        r = season.run(answers=answers)
        r.takes, r.diversions
    assert resident() - warm < 4 << 20
    assert r.files() == first


def test_runs_on_threads_share_nothing():
    case = os.path.join(SOURCE, "tests", "cases", "flowacpc-day-227")
    season = flowac.Season.read(case)
    answers = answers_of(case)
    dates = [datetime.date(2030, 1, 1 + k) for k in range(6)]
    alone = [season.run(answers=answers, run_date=d).files() for d in dates]
    with concurrent.futures.ThreadPoolExecutor(6) as pool:
        together = list(pool.map(lambda d: season.run(answers=answers, run_date=d).files(), dates))
    assert together == alone
    assert alone[0] != alone[1]  # the date shows in the headings


# The robustness catalogue's stops: the run in memory stops as the program does, its first
# problem naming the file the program's message names.
sys.path.insert(0, os.path.join(SOURCE, "tests", "robustness"))
try:
    import catalogue  # noqa: E402
    STOPS = [c for c in catalogue.CASES if c[1] == "flow" and c[3][0] == "stop"]
except Exception:  # noqa: BLE001  (the catalogue needs formats-print, built with the programs)
    catalogue, STOPS = None, []


def stop_builds(case):
    build = case[5] if len(case) > 5 else None
    return [b for b in (False, True) if build is None or build == ("FLOWAC" if b else "FLOWACPC")]


@pytest.mark.parametrize("case", STOPS, ids=lambda c: c[0])
def test_a_refused_folder_raises_input_error_naming_the_file_of_the_programs_stop(case, tmp_path):
    for legacy in stop_builds(case):
        files = catalogue.flow_base(legacy)
        case[2](files)
        if any(v is getattr(catalogue, "FOLDER", object()) for v in files.values()) or "file size limit" in files:
            pytest.skip("a folder or a file limit: not a season's text")
        if any(re.fullmatch(r"FLOWAC\.(RPT|NAL|R\d\d+)", n) for n in files):
            pytest.skip("an output left in the folder: a run in memory writes none to refuse")
        folder = str(tmp_path / ("legacy" if legacy else "current"))
        os.makedirs(folder)
        for n, t in files.items():
            if n in flowac.INPUT_FILES:
                with open(os.path.join(folder, n), "wb") as f:
                    f.write(t.encode("latin-1"))
        answers = files.get("answers", "").split("\n")
        status, want, _ = program_run(exe(legacy), folder, answers, str(tmp_path / ("run-" + str(legacy))))
        assert status == 1
        with pytest.raises(flowac.InputError) as e:
            flowac.Season.read(folder, legacy=legacy).run(answers=answers)
        if want:
            assert e.value.files() == want
        message = e.value.problems[0].message
        named = [n for n in flowac.INPUT_FILES if n in message]
        if named:
            assert e.value.problems[0].file == named[0], message


def test_check_lists_every_problem_the_checker_finds(tmp_path):
    folder = str(tmp_path / "season")
    shutil.copytree(os.path.join(SOURCE, "tests", "cases", "flowacpc-day-227"), folder)
    assert [p for p in flowac.check(folder) if p.severity == "error"] == []
    # two unreadable fields in two files: both found, not only the first stop of a run
    for name, line, column in (("FLOWAC.HSF", 0, 20), ("FLOWAC.RTS", 1, 30)):
        lines = open(os.path.join(folder, name)).read().split("\n")
        lines[line] = lines[line][:column] + "x" + lines[line][column + 1:]
        open(os.path.join(folder, name), "w").write("\n".join(lines))
    problems = flowac.check(folder, answers=answers_of(folder))
    unreadable = [(p.file, p.line, p.columns) for p in problems if "is not a number" in p.message]
    assert unreadable == [("FLOWAC.HSF", 1, (17, 23)), ("FLOWAC.RTS", 2, (26, 35))]
    assert {p.severity for p in problems} == {"error", "warning"}
    frame = flowac.problems_frame(problems)
    assert list(frame["file"]) == [p.file for p in problems] and "when" in frame


def assert_tables_are_the_reports(r):
    """Each table's frame holds the report's lines of that table, row for row: every value of a
    row is in its line as the report lays it out; no heading, date or total line is a row."""
    tables = r.tables
    assert {"Table %d" % k for k in range(1, 7)} <= set(tables)
    for key, frame in tables.items():
        text = r.table_texts["TABLE " + key.split()[1]]
        if key.startswith("Table 3"):  # the table and its continuation
            head, _, rest = text.partition("(CONTINUED)")
            text = rest if key.endswith("continued") else head
        assert len(frame) > 0, key
        names = frame.iloc[:, 1 if frame.columns[0] == "number" else 0]
        lines = [l for l in text.split("\n") if any(n and n in l for n in names)]
        for (_, row), line in zip(frame.iterrows(), lines):
            for v in row:
                shown = "%.1f" % v if isinstance(v, float) else str(v)
                assert shown in line, (key, shown, line)
        assert len(lines) == len(frame), key  # every line of a reservoir or user, none else


STORAL_CASES = sorted(d for d in glob.glob(os.path.join(SOURCE, "tests", "cases", "storal-*")) if os.path.isdir(d))


@pytest.mark.parametrize("case", STORAL_CASES, ids=os.path.basename)
def test_storal_cases_are_the_programs_outputs(case):
    from flowac import storal
    if any(n in ("STORAL.RPT", "CARRYOUT") for n in os.listdir(case)):
        pytest.skip("an output left in the folder: a run in memory writes none to refuse")
    expected = os.path.join(case, "expected")
    want = {n: open(os.path.join(expected, n), "rb").read() for n in os.listdir(expected) if n not in ("stdout", "status")}
    status = int(open(os.path.join(expected, "status")).read().strip())
    allocation = storal.Allocation.read(case)
    try:
        r = allocation.run(answers=answers_of(case))
        got, files = 0, r.files()
        assert r.console == open(os.path.join(expected, "stdout"), encoding="latin-1").read()
        assert "TABLE 5" in r.table_texts
        assert_tables_are_the_reports(r)
    except flowac.InputError as e:
        got, files = e.status, e.files()
        assert e.problems[0].message.strip() in open(os.path.join(expected, "stdout"), encoding="latin-1").read()
    assert (got, files) == (status, want)
