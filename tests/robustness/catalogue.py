#!/usr/bin/env python3
"""Catalogue of bad inputs for FLOWACPC, FLOWAC and Storal: one table of cases, each a change to
a small valid working directory and the outcome it must have.

    catalogue.py [--flowacpc EXE] [--flowac EXE] [--storal EXE] [--only SUBSTRING] [-v]

The flow-accounting directory is a tiny network written below (three reaches, one reservoir, two
diversions, four rights, six days of June 2011 and one projected day); the Storal directory is
tests/cases/storal-typical-year. Every case is run in a fresh temporary copy, with a time limit,
and must meet the outcome of its row:

  same     the input is still valid: status, console and every file written are those of the
           run on the clean directory (or on the clean directory with other answers);
  stop     status 1 and the message (a regular expression) on standard error and as the last
           line of the report (flow accounting: FLOWAC.RPT) or on the console (Storal and the
           file checks at start-up); pause: whether the current build waits for Enter;
  runs     status 0: the run goes on with what it read;
  ends     status 0 or 1: either is right; only the checks below apply.

and, whatever the outcome: no hang, no sanitizer report or internal error, every file that
existed before the run byte for byte the same (and never opened for writing: same inode and
modification time), every report and results file ending on a whole line, and each results
record as long as one of the clean run's records. A row marked `fails` is a known fault that
another part still has to fix: it is run and reported, and does not fail the catalogue.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "scripts", "lib"))
import basin  # noqa: E402  (the control file and the diversion list from their parts)
import formats  # noqa: E402  (the layouts of the files, from formats/)
import harness  # noqa: E402  (a run in a working folder of its own)
from formats import Decimals  # noqa: E402
TIMEOUT = 30
PAUSE = "PRESS ENTER TO CONTINUE"
FLOW_INPUTS = formats.flow_input_files()
STORAL_INPUTS = ["STORAL.IND", "STORAL.CRY", "STORAL.SPA", "STORAL.USE", "STORAL.UNC"]


# ---------------------------------------------------------------------------------------------
# The working directories.

IND1, DPL, RTS, HSF, HSD, HSR = formats.flow_inputs()
GROUP = formats.record("FLOWAC.IND", "groups 2-11")
REACH_NAMES = formats.record("FLOWAC.IND", "group 12")
# The layout of the records of each file (of the files whose records are all alike).
LAYOUT = {"FLOWAC.DPL": DPL, "FLOWAC.RTS": RTS, "FLOWAC.HSF": HSF, "FLOWAC.HSD": HSD, "FLOWAC.HSR": HSR}


def ints(values):
    """A group of integers of the control file (a group of 0 still takes a line)."""
    return formats.int_group(values)


def right(year, month, day, cfs, div, volume=None):
    """A right as the hand-typed rights file holds it (the amount with one decimal, no volume
    but a blank one)."""
    return RTS.line(year, month, day, Decimals(cfs, 1), div, 0, 0, volume, 0, 0)


def diversion(number, reach, name):
    return DPL.line(number, reach, 0, formats.text(name, 16))


def flow_base(legacy=False):
    """The tiny network: reaches 1 -> 2 -> 3, reservoir 1 in reach 2, two canals, four rights
    (two of one date), six measured days and one projected day."""
    keys = 24 if legacy else 33
    ind = basin.control_file(
        [2, 3, 4, 3, 2, 0, 1, 0, 0, 2, 2, 0, 0, keys, 3, 0, 0, 1, 0], report_streams=[2, 0, 0],
        reach_below=[2, 3, 0], processing_order=[1, 2, 3], reservoir_of_reach=[0, 1, 0],
        averaging_days=[3, 3, 3], reach_kinds=[0, 0, 0], gauged_reaches=[1, 2, 3], flow_lags=[0, 0, 0],
        diversion_lags=[0, 0, 0], reservoir_lags=[0], reach_names=["UPPER REACH", "MIDDLE REACH", "LOWER REACH"],
        reservoir_names=["HILL LAKE"])
    files = {"FLOWAC.IND": ind}
    files["FLOWAC.DPL"] = basin.diversion_list([(13190100, 1, 0, "UPPER CANAL"), (13195000, 2, 0, "LOWER DITCH")])
    files["FLOWAC.RTS"] = (right(1870, 4, 1, 5.0, 13190100) + right(1875, 5, 1, 8.0, 13195000)
                           + right(1875, 5, 1, 2.0, 13190100) + right(1890, 7, 4, 40.0, 13195000))
    hsf = hsd = hsr = ""
    for d in range(6):
        key = 2011150 + d
        for gauge, flow in ((13185000, 200 + d), (13186000, 230 + 2 * d), (13190500, 260 + 3 * d)):
            hsf += HSF.line(gauge, None, key // 1000, key % 1000, flow)
        for div, flow in ((13190100, 20 + d), (13195000, 30)):
            hsd += HSD.line(div, None, key, flow)
        hsr += HSR.line(13190000, None, key, 50000 - 100 * d, Decimals(-0.2, 3), Decimals(0.0, 2))
    files["FLOWAC.HSF"], files["FLOWAC.HSD"], files["FLOWAC.HSR"] = hsf, hsd, hsr
    one = lambda *v: [Decimals(x, 1) for x in v]  # noqa: E731  (totals as typed, with one decimal)
    ald, alr = formats.record(A, "diversion"), formats.record("FLOWAC.ALR", "reservoir")
    alm, season = formats.record(M, "system"), formats.record("FLOSYS.IND", "group of totals")
    files["FLOWAC.ALD"] = ald.line(13190100, "D", 2011153, *one(10.0, 100.0, 0.0)) + ald.line(13195000, "D", 2011153,
                                                                                            *one(20.0, 200.0, 0.0))
    files["FLOWAC.ALR"] = alr.line(13190000, "R", 2011153, *one(7.5))
    files["FLOWAC.ALM"] = (alm.line(99999901, "M", 2011153, 1.5, 2.5, 3.5, 4.5, 5.5)
                           + alm.line(99999902, "M", 2011153, 6.5, 7.5)
                           + alm.line(99999903, "M", 2011153, 11.0, 12.0, 13.0, 14.0, 15.0))
    files["FLOSYS.IND"] = season.line(11.0) + season.line(1.0, 2.0, 3.0, 4.0, 5.0) + season.line(100.0, 200.0)
    files["FLOCAN.IND"] = formats.record("FLOCAN.IND", "divStorageRemaining").line(500.0, 600.0)
    files["answers"] = "N\n"
    return files


def storal_base():
    folder = os.path.join(TOP, "tests", "cases", "storal-typical-year")
    files = {}
    for n in STORAL_INPUTS + ["answers"]:
        files[n] = open(os.path.join(folder, n), "rb").read().decode("latin-1")
    return files


# ---------------------------------------------------------------------------------------------
# Edits of a file's text (lines and columns counted from 1).

def lines(text):
    return text.split("\n")[:-1] if text.endswith("\n") else text.split("\n")


def join(ls):
    return "".join(l + "\n" for l in ls)


def put(name, line, col, new):
    """Overwrites columns col.. of a line with `new` (the line padded with blanks as needed)."""
    def edit(f):
        ls = lines(f[name])
        ls += [""] * (line - len(ls))
        l = ls[line - 1].ljust(col - 1 + len(new))
        ls[line - 1] = l[:col - 1] + new + l[col - 1 + len(new):]
        f[name] = join(ls)
    return edit


def group1(value_no, v):
    """Value 1..19 of the run control record."""
    k = value_no - 1
    return put("FLOWAC.IND", 1 + IND1.line_of(k), IND1.columns(k)[0], IND1.field(k, v))


def group(line, values, first=1):
    """Values first, first + 1, ... of the control file's group of integers on `line`."""
    return put("FLOWAC.IND", line, GROUP.columns(first - 1)[0], "".join(GROUP.field(first - 1 + k, v)
                                                                          for k, v in enumerate(values)))


def cols(name, value):
    """First and last column of a value of a file's record (by its name in formats/)."""
    return LAYOUT[name].columns(value)


def at(name, line, value, new, pos=None):
    """Overwrites a value of record `line` with the text `new`: right-justified in its columns,
    or from position pos (1-based) of them."""
    first, last = cols(name, value)
    return put(name, line, first + pos - 1 if pos else last - len(new) + 1, new)


def values(name, line, **named):
    """Overwrites values of record `line`, each as the file's layout writes it."""
    layout = LAYOUT[name]
    return both(*[put(name, line, layout.columns(v)[0], layout.field(v, x)) for v, x in named.items()])


def record(name, line, text):
    """Record `line` replaced by `text` (a record as its layout writes it, line end dropped)."""
    return put(name, line, 1, text.rstrip("\n"))


def cut(name, n):
    """Keeps the first n lines."""
    def edit(f):
        f[name] = join(lines(f[name])[:n])
    return edit


def drop(name, n):
    def edit(f):
        ls = lines(f[name])
        del ls[n - 1]
        f[name] = join(ls)
    return edit


def text(name, t):
    def edit(f):
        f[name] = t
    return edit


def every_line(fn, names=None):
    def edit(f):
        for n in names or [k for k in f if k != "answers"]:
            f[n] = "".join(fn(l) + "\n" for l in lines(f[n]))
    return edit


def crlf(names=None):
    def edit(f):
        for n in names or [k for k in f if k != "answers"]:
            f[n] = f[n].replace("\n", "\r\n")
    return edit


def both(*edits):
    def edit(f):
        for e in edits:
            e(f)
    return edit


def file_size_limit(blocks):
    """Files may not grow beyond `blocks` of 512 bytes (a full disk: a write cut short, then
    refused)."""
    edit = text("file size limit", str(blocks))
    edit.file_size_limit = True
    return edit


FOLDER = object()  # a folder where a file is expected


def answers(a):
    return text("answers", a)


def create(name, content="left by an earlier run\n"):
    return text(name, content)


def remove(name):
    def edit(f):
        del f[name]
    return edit


def swap_lines(name, a, b):
    def edit(f):
        ls = lines(f[name])
        ls[a - 1], ls[b - 1] = ls[b - 1], ls[a - 1]
        f[name] = join(ls)
    return edit


def user_before_end(record):
    """One more user in STORAL.SPA, before the record of number 0 that ends the list."""
    def edit(f):
        ls = lines(f["STORAL.SPA"])
        f["STORAL.SPA"] = join(ls[:-1] + [record] + ls[-1:])
    return edit


def storal_users(n):
    """STORAL.SPA with n users after BIG USER (13201991)."""
    def edit(f):
        ls = lines(f["STORAL.SPA"])[:1]
        ls += ["%8d USER %-13d    1.0      1.0      1.0      0.0      0.0" % (20000000 + k, k) for k in range(n)]
        f["STORAL.SPA"] = join(ls)
        f["STORAL.CRY"] = ""
    return edit


# ---------------------------------------------------------------------------------------------
# Outcomes.

def same(answers_=None, edit=None):
    return ("same", answers_, edit)


def stop(message, pause=None, where="report", prefix=None, leaves=None):
    """prefix: an edit of the clean directory whose run writes, up to the stop, the same report
    and results file (the stopped run's report less its message, and its results file, must
    begin that run's). leaves: the only files the run may create (None: any)."""
    return ("stop", message, where, pause, prefix, leaves)


def start_up_stop(name):
    """A stop at start-up naming the file, before anything is read or created."""
    return stop(re.escape(name), where="console", leaves=())


RUNS = ("runs",)
ENDS = ("ends",)


def unreadable(file, line, cols, found, where="report"):
    """The message of a field that is not a number: file, line, columns and the text found."""
    return stop(r"%s\b.*\b%d\b.*\b%d-%d\b.*%s" % (re.escape(file), line, cols[0], cols[1], re.escape(found)),
                where=where)


def refused(file, value):
    """A refusal naming the file and the value."""
    return stop(r"%s.*(?<![\w-])%s(?!\w)" % (re.escape(file), re.escape(str(value))), pause=False)


# ---------------------------------------------------------------------------------------------
# The catalogue: (name, program, edit, outcome[, fails[, build]]). Program "flow" runs in both
# builds unless `build` names one; `fails` describes a known fault (None: none).

I, D, R, T, F, W, A, M = ("FLOWAC.IND", "FLOWAC.DPL", "FLOWAC.RTS", "FLOWAC.HSF", "FLOWAC.HSD",
                          "FLOWAC.HSR", "FLOWAC.ALD", "FLOWAC.ALM")
GROUP_OF_LINE = {3: 2, 4: 3, 5: 4, 6: 5, 7: 6, 8: 7, 9: 8, 10: 9, 11: 10, 12: 11, 13: 12, 14: 13}

def long_flow_file(days):
    """The three gauges for `days` days from day 150 of 2011 (into 2012)."""
    out = ""
    year, doy = 2011, 150
    for d in range(days):
        for gauge, flow in ((13185000, 200), (13186000, 230), (13190500, 260)):
            out += HSF.line(gauge, None, year, doy, flow + d % 7)
        doy += 1
        if doy > (366 if year % 4 == 0 else 365):
            year, doy = year + 1, 1
    return out


def many_diversions(n):
    """n diversions on reach 1 with their six days of records; the two rights stay on the first
    two."""
    def edit(f):
        numbers = [13190100 + k for k in range(n)]
        f["FLOWAC.DPL"] = "".join(diversion(m, 1, "CANAL %d" % k) for k, m in enumerate(numbers))
        f["FLOWAC.RTS"] = f["FLOWAC.RTS"].replace("13195000", "13190101")
        f["FLOWAC.HSD"] = "".join(HSD.line(m, None, 2011150 + d, 3) for d in range(6) for m in numbers)
        f["FLOWAC.ALD"] = ""
        group1(1, n)(f)
    return edit


# Day 5: canal 2 diverts 600 cfs, its right of 500 cfs dries the convergence reach 2 and the
# allocation ends before right 5's group; on day 6 it goes on to the groups after it (unless
# the canal diverts 600 cfs again: then the run goes on, and its day 5 is the same).
MID_RUN = both(group1(3, 5), group1(4, 2), at(R, 4, "rightAmount", "     500.0"), at(F, 10, "diversion", "    600"),
               record(R, 5, right(1895, 1, 1, 1.0, 13190100)))
RIGHT_1860 = record(R, 6, right(1860, 1, 1, 1.0, 13190100))

CASES = [
    # A letter in a numeric field: each I and F field kind of each file.
    ("letter in group 1 (I5)", "flow", put(I, 1, IND1.columns(0)[1] - 1, "2A"), unreadable(I, 1, IND1.columns(0), "2A")),
    ("letter in group 6 (I5)", "flow", put(I, 7, GROUP.columns(1)[1] - 1, "3Z"), unreadable(I, 7, GROUP.columns(1), "3Z")),
    ("letter in diversion reach (I10)", "flow", at(D, 2, "divReach", "2X"), unreadable(D, 2, cols(D, "divReach"), "2X")),
    ("letter in diversion type (I3)", "flow", at(D, 1, "divType", "Q"), unreadable(D, 1, cols(D, "divType"), "Q")),
    ("letter in right year (I6)", "flow", at(R, 3, "year", "O"), unreadable(R, 3, cols(R, "year"), "187O")),
    ("letter in right amount (F10.3)", "flow", at(R, 2, "rightAmount", "O"), unreadable(R, 2, cols(R, "rightAmount"), "8.O")),
    ("letter in right volume (F6.0)", "flow", at(R, 4, "rightVolumeLimit", "5K", pos=5),
     unreadable(R, 4, cols(R, "rightVolumeLimit"), "5K")),
    ("letter in flow date (I4)", "flow", at(T, 4, "year", "O", pos=2), unreadable(T, 4, cols(T, "year"), "2O11")),
    ("letter in flow (F7.0)", "flow", at(T, 5, "flow", "Z", pos=5), unreadable(T, 5, cols(T, "flow"), "Z")),
    ("letter in diversion date (I7)", "flow", at(F, 3, "dateKey", "x"), unreadable(F, 3, cols(F, "dateKey"), "x")),
    ("letter in diversion (F7.0)", "flow", at(F, 4, "diversion", "l"), unreadable(F, 4, cols(F, "diversion"), "l")),
    ("letter in reservoir number (I8)", "flow", at(W, 2, "resStationNo", "O"), unreadable(W, 2, cols(W, "resStationNo"), "O")),
    ("letter in reservoir content (F7.0)", "flow", at(W, 2, "content", "S", pos=4), unreadable(W, 2, cols(W, "content"), "S")),
    ("letter in evaporation (F7.0)", "flow", at(W, 3, "evaporation", "e"), unreadable(W, 3, cols(W, "evaporation"), "e")),
    ("letter in precipitation (F7.0)", "flow", at(W, 3, "precipitation", "P"),
     unreadable(W, 3, cols(W, "precipitation"), "P")),
    ("letter in carried diversion date (I7)", "flow", put(A, 2, 12, "I"), unreadable(A, 2, (10, 16), "I")),
    ("letter in carried storage (F10.0)", "flow", put(A, 1, 26, "O"), unreadable(A, 1, (17, 26), "O")),
    ("letter in carried evaporation (F10.0)", "flow", put("FLOWAC.ALR", 1, 25, "S"),
     unreadable("FLOWAC.ALR", 1, (17, 26), "S")),
    ("letter in carried system total (F10.1)", "flow", put(M, 3, 35, "B"), unreadable(M, 3, (27, 36), "B")),
    ("letter in season system total (F10.1)", "flow", both(answers("Y\nY\nY\n"), put("FLOSYS.IND", 2, 20, "X")),
     unreadable("FLOSYS.IND", 2, (11, 20), "X")),
    ("letter in season canal total (F10.1)", "flow", both(answers("Y\nY\nN\n"), put("FLOCAN.IND", 1, 7, "o")),
     unreadable("FLOCAN.IND", 1, (1, 10), "o")),
    ("lone sign in a field", "flow", at(T, 2, "flow", "      -", pos=1), unreadable(T, 2, cols(T, "flow"), "-")),
    ("NAN in a field", "flow", at(R, 1, "rightAmount", "       NAN"), unreadable(R, 1, cols(R, "rightAmount"), "NAN")),

    # Truncated control files: every group (lines 1-2 group 1, 3-12 groups 2-11, 13-14 names).
    ("empty control file", "flow", cut(I, 0), stop(None, pause=True)),
    ("control file of one line", "flow", cut(I, 1), stop(None, pause=True)),
    *[("control file ends before group %d" % g, "flow", cut(I, n - 1),
       stop(r"FLOWAC\.IND.*GROUP %d\b" % g, pause=False)) for n, g in GROUP_OF_LINE.items()],

    # Columns beyond a layout, skipped and unread columns: the run is the clean one.
    ("lines of 100 columns", "flow", every_line(lambda l: l.ljust(80) + "#" * 20), same()),
    ("lines of 200 columns", "flow", every_line(lambda l: l.ljust(80) + "Z9" * 60), same()),
    ("letters in unread flow columns", "flow",
     every_line(lambda l: l.ljust(cols(T, "flow")[1]) + "NOT READ AT ALL", [T]), same()),
    ("letters in skipped columns", "flow",  # the nX of the diversion list and of the rights
     both(every_line(lambda l, c=cols(D, "divType")[1]: l[:c] + "ZZ" + l[c + 2:], [D]),
          every_line(lambda l, c=cols(R, "day")[1]: l[:c] + "SKIP!" + l[c + 5:], [R]),
          every_line(lambda l: l.ljust(36) + "NOT READ", [A])), same()),
    ("flags in column 9", "flow", every_line(lambda l, c=cols(T, "flag")[0]: l[:c - 1] + "\t" + l[c:], [T, F, W]), same()),
    ("text after the reach names", "flow", put(I, 13, REACH_NAMES.columns(0)[1] + 1, "12345678"), same()),

    # Tabs, NUL bytes, CR LF.
    ("tab in a numeric field", "flow", at(T, 1, "flow", "\t", pos=1), unreadable(T, 1, cols(T, "flow"), "\t")),
    ("tab in group 1", "flow", put(I, 1, 1, "\t"), unreadable(I, 1, IND1.columns(0), "\t")),
    ("tab in a diversion name", "flow", at(D, 1, "divName", "\t", pos=5), RUNS),
    ("NUL in a numeric field", "flow", at(R, 2, "rightAmount", "\0", pos=1), unreadable(R, 2, cols(R, "rightAmount"), "\0")),
    ("NUL in a reach name", "flow", put(I, 13, 3, "\0"), RUNS),
    ("NUL in an unread column", "flow", put(T, 6, 40, "\0"), same()),  # in the fourth of the nine flows
    ("CR LF in every file", "flow", crlf(), same()),
    ("CR LF in every file and answer", "flow", both(crlf(), answers("N\r\n")), same()),
    ("CR LF in some lines", "flow", every_line(lambda l: l + "\r" if len(l) % 2 else l), same()),

    # Counts of group 1: negative and huge.
    *[("%s %d" % (what, v), "flow", group1(no, v), refused(I, v)) for what, no, vs in [
        ("diversion count", 1, (-1, 101, 99999)), ("reach count", 2, (-1, 27, 31)), ("right count", 3, (-1, 1001)),
        ("reservoir count", 7, (-1, 5)), ("storage right count", 11, (-1, 8)), ("key diversion count", 14, (-1, 34)),
        ("flow station count", 15, (-1, 31, 99999))] for v in vs],
    ("reach count 25 in the legacy build", "flow", group1(2, 25), refused(I, 25), None, "FLOWAC"),
    ("storage right count 7 in the legacy build", "flow", group1(11, 7), refused(I, 7), None, "FLOWAC"),
    ("flow station count 26 in the legacy build", "flow", group1(15, 26), refused(I, 26), None, "FLOWAC"),
    ("no rights", "flow", both(group1(3, 0), text(R, "")), refused(I, 0)),
    ("key diversion count 32", "flow", group1(14, 32), refused(I, 32), None, "FLOWACPC"),
    ("key diversion count 23", "flow", group1(14, 23), refused(I, 23), None, "FLOWAC"),
    ("key diversion count 5 without accounted days", "flow",
     both(group1(14, 5), group1(18, 0), cut(T, 9), cut(F, 6), cut(W, 3), text(A, ""), text("FLOWAC.ALR", ""),
          text(M, "")), RUNS),
    ("projected days 99999", "flow", group1(18, 99999), refused("", 99999)),
    ("projected days 361", "flow", group1(18, 361), refused("", 361)),
    ("projected days 360", "flow", group1(18, 360), RUNS),
    ("projected days -3", "flow", group1(18, -3), ENDS),
    ("projected days -99999", "flow", group1(18, -9999), ENDS),
    ("short report days 99999", "flow", both(group1(19, 99999), group(3, [2, 3, 4])), RUNS),
    ("short report days -5", "flow", both(group1(19, -5), group(3, [2, 3, 4])), RUNS),
    ("storage table interval 0", "flow", group1(10, 0), RUNS),
    ("storage table interval -1", "flow", group1(10, -1), RUNS),
    ("routing passes -1", "flow", group1(5, -1), RUNS),
    ("routing passes 500", "flow", group1(5, 500), RUNS),
    ("results listing limit 99999", "flow", group1(17, 99999), RUNS),
    ("listing-only run", "flow", both(group1(8, 2), group1(12, 1)), ("stop0",)),
    ("rights listing -5", "flow", group1(8, -5), same()),
    ("extra diversion record", "flow", both(group1(9, 1), record(D, 3, diversion(99999999, 1, "SPARE").rstrip())), same()),
    # The extra records are part of the list: one missing is refused with the whole count.
    ("extra diversion record missing", "flow", group1(9, 1),
     stop(r"FLOWAC\.DPL.*ENDS AFTER 2 RECORDS, 3 EXPECTED", pause=False)),
    ("iteration trace on", "flow", group1(6, 1), RUNS),
    ("no gauge records", "flow", both(group1(15, 0), cut(I, 8), lambda f: f.update({I: f[I] + "\n" + join(
        lines(flow_base()[I])[9:])})), ENDS),
    ("no reaches", "flow", text(I, IND1.line(2, 0, 4, 1, 2, 0, 0, 0, 0, 2, 0, 0, 0, 33, 0, 0, 0, 1, 0) +
                                ints([2, 0, 0]) + "\n" * 9 + "\n" * 2), ENDS),

    # Reach and reservoir numbers outside their tables.
    ("reach below 4", "flow", group(4, [4]), refused(I, 4)),
    ("reach below -1", "flow", group(4, [-1], 2), refused(I, -1)),
    ("reaches in a cycle", "flow", group(4, [1], 3), stop(r"FLOWAC\.IND.*OWN OUTFLOW", pause=False)),
    ("reach below itself", "flow", group(4, [2], 2), stop(r"FLOWAC\.IND.*REACH 2 RECEIVES ITS OWN OUTFLOW", pause=False)),
    ("reach order 31", "flow", group(5, [31], 3), refused(I, 31)),
    ("reach order 0", "flow", group(5, [0], 3), RUNS),
    ("reservoir 2 of 1", "flow", group(6, [2]), refused(I, 2)),
    ("reservoir 5", "flow", group(6, [5], 2), refused(I, 5)),
    ("reservoir -1", "flow", group(6, [-1], 2), refused(I, -1)),
    ("gauged reach 27", "flow", group(9, [27]), refused(I, 27)),
    ("gauged reach 0", "flow", group(9, [0], 2), refused(I, 0)),
    ("averaging days 16", "flow", group(7, [16]), refused(I, 16)),
    ("averaging days 0", "flow", group(7, [0]), ENDS),
    ("averaging days -2", "flow", group(7, [-2], 2), ENDS),
    ("reach kind 99 and -7", "flow", group(8, [99, -7]), ENDS),
    ("convergence reach 4", "flow", group1(4, 4), refused(I, 4)),
    ("convergence reach 0", "flow", group1(4, 0), refused(I, 0)),
    ("diversion reach 9", "flow", values(D, 2, divReach=9), refused(D, 9)),
    ("diversion reach -1", "flow", values(D, 2, divReach=-1), refused(D, -1)),
    ("diversion reach 0 (no reach)", "flow", values(D, 2, divReach=0), RUNS),
    ("diversion type 99 and -1", "flow", both(values(D, 1, divType=99), values(D, 2, divType=-1)), ENDS),
    ("right type 99", "flow", values(R, 1, rightType=99), RUNS),
    ("right type -9", "flow", values(R, 2, rightType=-9), ENDS),
    ("right year 999999", "flow", values(R, 4, year=999999), refused(R, 999999)),
    ("right month 13 when listing", "flow", both(group1(8, 1), values(R, 2, month=13)), refused(R, 13)),
    ("right month 13 without listing", "flow", values(R, 4, month=13), RUNS),
    ("right month -1 when listing", "flow", both(group1(8, 1), values(R, 2, month=-1)), refused(R, -1)),
    ("right season 999 to -5", "flow", values(R, 1, rightSeasonStart=999, rightSeasonEnd=-5), RUNS),
    ("41 rights with a volume", "flow", both(group1(3, 41), text(R, "".join(
        right(1870, 4, 1, 1.0, 13190100, volume=10) for _ in range(41)))), refused(R, 41)),
    ("three blocks from 1864-06-01", "flow", both(group1(3, 6), text(R, "".join(
        right(*d, 1.0, 13190100) for d in
        [(1870, 1, 1), (1864, 6, 1), (1880, 1, 1), (1864, 6, 1), (1885, 1, 1), (1864, 6, 1)]))), refused(R, 3)),

    # Lags that point outside the period.
    ("flow lag 400", "flow", group(10, [400]), RUNS),
    ("flow lag -400", "flow", group(10, [-400], 2), RUNS),
    ("flow lag 9 past the last day", "flow", group(10, [9], 3), RUNS),
    ("flow lags 99999 and -9999", "flow", group(10, [99999, -9999]), RUNS),
    ("diversion lag 400 and -400", "flow", group(11, [400, -400]), RUNS),
    ("diversion lag -9999", "flow", group(11, [-9999], 2), RUNS),
    ("reservoir lag 400", "flow", group(12, [400]), RUNS),
    ("reservoir lag -4", "flow", group(12, [-4]), RUNS),
    ("reservoir lag -99999", "flow", group(12, [-9999]), RUNS),

    # Diversion lists and rights out of order.
    ("unsorted diversion list", "flow", swap_lines(D, 1, 2),
     stop(r"^1DIVERSION NUMBER\s+13190100 WRONG DATE FOR DAY\s+2011150$", pause=True)),
    ("duplicate diversion numbers", "flow",
     both(group1(1, 3), text(D, diversion(13190100, 1, "UPPER CANAL") + diversion(13190100, 1, "UPPER CANAL B")
                                + diversion(13195000, 2, "LOWER DITCH"))),
     stop(r"^ ERROR OCCURRED ON FIRST DAY, EXECUTION TERMINATED$", pause=True)),
    ("rights out of order", "flow", values(R, 3, year=1860),
     stop(r"^1   RIGHT  18600501 FOLLOWING  18750501 IS OUT OF ORDER$", pause=False)),
    # Stops after pages and results were written: all of it stays, whole.
    ("listings, then a stop", "flow", both(group1(8, 1), group1(12, 1), at(W, 3, "dateKey", "199")),
     stop(r"^1RESERVOIR NUMBER\s+13190000 WRONG DATE FOR DAY\s+2011152$", pause=False,
          prefix=both(group1(8, 1), group1(12, 1)))),
    ("rights out of order found on day 6", "flow", both(MID_RUN, group1(3, 6), RIGHT_1860),
     stop(r"^1   RIGHT  18600101 FOLLOWING  18950101 IS OUT OF ORDER$", pause=False,
          prefix=both(MID_RUN, group1(3, 6), RIGHT_1860, at(F, 12, "diversion", "    600")))),
    ("four blocks from 1894-07-02", "flow", both(group1(3, 8), text(R, "".join(
        right(*d, 1.0, 13190100) for d in [(1900, 1, 1), (1894, 7, 2)] * 4))), refused(R, 4)),
    # The allocation ends when reach 1 (the convergence reach) runs dry under right 1, before
    # the last right's group; reach 2 keeps flow, so the decree steps go through all rights.
    ("rights out of order found by the decree steps", "flow",
     both(group1(3, 5), group1(4, 1), at(R, 1, "rightAmount", "     500.0"), at(F, 9, "diversion", "    600"),
          record(R, 5, right(1860, 1, 1, 1.0, 13190100))),
     stop(r"^1   RIGHT  18600101 FOLLOWING  18900704 IS OUT OF ORDER$", pause=True)),
    ("decree block accepted", "flow", values(R, 3, year=1864, month=6, day=1), RUNS),

    # Files that end early, empty files.
    ("diversion list ends early", "flow", cut(D, 1), refused(D, 2)),
    ("rights file ends early", "flow", cut(R, 3), refused(R, 4)),
    ("flow file ends within day 6", "flow", both(drop(T, 18), cut(F, 10), cut(W, 5)), RUNS),
    # The diversions of day 6 then meet day 6's projected date, the day after the last flow record.
    ("flow file ends within day 6, diversions go on", "flow", drop(T, 18),
     stop(r"^1DIVERSION NUMBER\s+13190100 WRONG DATE FOR DAY\s+2011156$", pause=True)),
    ("diversion file ends after day 3", "flow", cut(F, 6), RUNS),
    ("reservoir file ends after day 2", "flow", cut(W, 2), RUNS),
    ("carried system file of one record", "flow", cut(M, 1), refused(M, 1)),
    ("carried system file of two records", "flow", cut(M, 2), refused(M, 2)),
    ("carried diversion file of one record", "flow", cut(A, 1), RUNS),
    ("season system file ends early", "flow", both(answers("Y\nY\nY\n"), cut("FLOSYS.IND", 1)), RUNS),
    *[("empty " + n, "flow", text(n, ""), o) for n, o in [
        (D, refused(D, 2)), (R, refused(R, 4)), (T, stop(r"FLOWAC\.HSF", pause=False)),
        (F, stop(r"FLOWAC\.HSD", pause=False)), (W, RUNS), (A, RUNS), ("FLOWAC.ALR", RUNS), (M, RUNS)]],
    ("empty daily files without projected days", "flow",
     both(group1(18, 0), *[text(n, "") for n in (T, F, W, A, "FLOWAC.ALR", M)]), RUNS),
    # A period without a day 4 has no date for the carried-over records.
    ("carried files with a period of no days", "flow", both(group1(18, 0), text(T, ""), text(F, ""), text(W, "")),
     stop(r"^1RESERVOIR STORAGE VALUES FOR DIVERSION\s+13190100 WRONG DAY$", pause=False)),
    ("reservoir file beyond the period", "flow", both(group1(18, 0), text(T, "")),
     stop(r"^1RESERVOIR NUMBER\s+13190000 WRONG DATE FOR DAY\s+0$", pause=False)),
    ("empty season files", "flow", both(answers("Y\nY\nY\n"), text("FLOSYS.IND", ""), text("FLOCAN.IND", "")), RUNS),

    # Values the daily readers repair or stop on, and values far out of range.
    # The first gauge of a day gives the day its date.
    ("flow wrongly dated", "flow", values(T, 4, dayOfYear=152),
     stop(r"^1 FLOW STATION NUMBER\s+13186000WRONG DATE FOR DAY\s+2011152$", pause=True)),
    ("second gauge wrongly dated", "flow", values(T, 5, dayOfYear=152),
     stop(r"^1 FLOW STATION NUMBER\s+13186000WRONG DATE FOR DAY\s+2011151$", pause=True)),
    ("gauge missing on day 1", "flow", drop(T, 2), stop(r"^ ERROR OCCURRED ON FIRST DAY", pause=True)),
    ("reservoir wrongly dated", "flow", at(W, 3, "dateKey", "199"),
     stop(r"^1RESERVOIR NUMBER\s+13190000 WRONG DATE FOR DAY\s+2011152$", pause=False)),
    ("carried diversion wrongly dated", "flow", put(A, 2, 14, "154"),
     stop(r"^1RESERVOIR STORAGE VALUES FOR DIVERSION\s+13195000 WRONG DAY$", pause=False)),
    ("carried reservoir wrongly dated", "flow", put("FLOWAC.ALR", 1, 14, "152"),
     stop(r"^1RESERVOIR STORAGE AND EVAPORATION VALUES FOR RESERVOIR\s+13190000 WR0NG DAY$", pause=False)),
    ("carried system wrongly dated", "flow", put(M, 3, 10, "2012153"),
     stop(r"^1MISC DATA NUMBER,\s+99999903 WRONG DAY$", pause=False)),
    *[("flow dates of day of year %s" % doy, "flow", both(*[put(n, l, cols(T, "dayOfYear")[0], doy) for n, l in
                                                           [(T, 13), (T, 14), (T, 15), (F, 9), (F, 10), (W, 5)]]), ENDS)
      for doy in ("999", "366", "  0", " -5")],
    *[("flow dates of year %s" % year, "flow",
       every_line(lambda l, y=year, c=cols(T, "year"): l[:c[0] - 1] + y + l[c[1]:], [T, F, W, A, "FLOWAC.ALR", M]), ENDS)
      for year in ("   0", "9999", "-999")],
    ("reach order twice the same reach", "flow", group(5, [1, 1, 3]), ENDS),
    ("gauged reach twice", "flow", group(9, [1, 1, 3]), ENDS),
    ("8-bit characters in names", "flow", both(put(I, 13, 1, "\xc9TANG \xff\xfe"), at(D, 1, "divName", "\xe9\xe8", pos=1)),
     RUNS),
    ("flow of 9000000 on day 3", "flow", at(T, 7, "flow", "9000000"), RUNS),
    ("huge flow on day 1", "flow", at(T, 1, "flow", " 1.0E38"), RUNS),
    ("flow beyond a float", "flow", at(T, 1, "flow", " 9.E99", pos=1), ENDS),
    ("negative flows", "flow", every_line(lambda l, c=cols(T, "flow"): l[:c[0] - 1] + "-888888" + l[c[1]:], [T]), ENDS),
    ("huge reservoir content on day 1", "flow", at(W, 1, "content", "  1.E30"), ENDS),
    ("reservoir content 9.0E20 on day 1", "flow", at(W, 1, "content", "9.0E20", pos=1), ENDS),
    ("negative reservoir content", "flow", every_line(lambda l, c=cols(W, "content"): l[:c[0] - 1] + "-999999" + l[c[1]:], [W]),
     ENDS),
    ("huge right amount", "flow", at(R, 1, "rightAmount", "   1.0E30", pos=1), ENDS),
    ("huge carried totals", "flow", both(put(A, 1, 17, "  1.0E300"), put(M, 3, 17, " 1.0D300")), ENDS),
    ("huge season totals", "flow", both(answers("Y\nY\nY\n"), put("FLOSYS.IND", 2, 1, "  1.0D300"),
                                         put("FLOCAN.IND", 1, 1, "   1.0E38")), ENDS),

    # A console that closes at every prompt: end of input is no.
    ("console closed at the first prompt", "flow", answers(""), same("N\n")),
    ("console closed at the second prompt", "flow", answers("Y\n"), same("Y\nN\nN\n")),
    ("console closed at the third prompt", "flow", answers("Y\nY\n"), same("Y\nY\nN\n")),
    ("console closed at the pause", "flow", answers("Y\nY\nY\n"), same("Y\nY\nY\n\n")),
    ("answers of 200 columns", "flow", answers("Y" + "ES" * 100 + "\nN" + "O" * 199 + "\nY" + "#" * 199 + "\n"),
     same("Y\nN\nY\n")),
    ("lower-case y", "flow", answers("y\nY\nY\n"), same("N\n")),

    # Outputs that exist, inputs that are missing.
    ("report exists", "flow", create("FLOWAC.RPT"), start_up_stop("FLOWAC.RPT")),
    ("results file exists", "flow", create("FLOWAC.NAL"), start_up_stop("FLOWAC.NAL")),
    ("stream 3 file exists", "flow", both(group(3, [2, 3, 0]), create("FLOWAC.R03")),
     stop(r"FLOWAC\.R03", where="console", leaves=("FLOWAC.RPT", "FLOWAC.NAL"))),
    ("stream 17 file exists", "flow", both(group(3, [2, 17, 0]), create("FLOWAC.R17")),
     stop(r"FLOWAC\.R17", where="console", leaves=("FLOWAC.RPT", "FLOWAC.NAL"))),
    *[("missing " + n, "flow", remove(n), start_up_stop(n)) for n in FLOW_INPUTS],
    # A full disk: the run stops naming the file, and what is written ends on a whole line.
    ("disk full at 512 bytes", "flow", file_size_limit(1), stop(r"FLOWAC\.(RPT|NAL)", where="stderr")),
    ("disk full at 3072 bytes", "flow", file_size_limit(6), stop(r"FLOWAC\.RPT", where="stderr")),
    ("FLOWAC.DPL a folder", "flow", text(D, FOLDER), stop(r"FLOWAC\.DPL", where="console", leaves=())),
    ("FLOWAC.NAL a folder", "flow", text("FLOWAC.NAL", FOLDER), start_up_stop("FLOWAC.NAL")),
    ("STORAL.SPA a folder", "storal", text("STORAL.SPA", FOLDER), stop(r"STORAL\.SPA", where="console", leaves=())),
    ("control file with CR line ends only", "flow", lambda f: f.update({I: f[I].replace("\n", "\r")}),
     stop(None, pause=True)),
    ("stream 0 first", "flow", group(3, [0, 2, 0]), refused(I, 0)),
    *[("stream %d" % n, "flow", group(3, [n], 2), refused(I, n)) for n in (1, 5, 8, 10, 16)],
    ("stream 3 and 120", "flow", group(3, [2, 3, 120]), RUNS),
    ("stream 99999 and -5", "flow", group(3, [2, 99999, -5]), RUNS),
    ("stream 2 twice", "flow", group(3, [2, 2, 0]), RUNS),

    # (before each record: the projected dates continue from the date of the file's last record)
    ("records to skip in the daily files", "flow", both(*[every_line(lambda l: "99999999 2011150    999\n" + l, [n])
                                                          for n in (T, F, W)]), same()),
    ("extra gauges and diversions", "flow",
     every_line(lambda l: ("13180000 " + l[9:16] + "      1\n" + l) if l.startswith("13185000") else l, [T]),
     same()),
    ("a full year of flows", "flow", both(group1(18, 0), text(T, long_flow_file(370))), RUNS),
    ("a full year of flows and a projected day", "flow", text(T, long_flow_file(366)), refused("", 366)),
    ("75 diversions", "flow", many_diversions(75), RUNS),
    ("100 diversions", "flow", many_diversions(100), RUNS, None, "FLOWACPC"),
    ("76 diversions in the legacy build", "flow", many_diversions(76), refused(I, 76), None, "FLOWAC"),
    *[("%d rights" % n, "flow", both(group1(3, n), text(R, "".join(
        "  %4d 4 1            1.0  %8d    0    0          0    0\n" % (1800 + k // 10, 13190100 if k % 2 else 13195000)
        for k in range(n)))), RUNS, None, prog) for n, prog in ((1000, "FLOWACPC"), (850, "FLOWAC"))],

    # Storal.
    ("without user 13201991", "storal", put("STORAL.SPA", 1, 1, "13201992"),
     stop(r"13201991", pause=True, where="console")),
    ("13203000 without 13202995", "storal",
     user_before_end("13203000 THIRD CANAL             1.0      1.0      1.0      0.0      0.0"),
     stop(r"1320(3000|2995)", pause=True, where="console")),
    ("flood control with 13201991 short of 60000 AF", "storal", put("STORAL.SPA", 1, 46, "  50000.0"),
     stop(r"13201991", pause=True, where="console")),
    ("13201991 twice", "storal", user_before_end(lines(storal_base()["STORAL.SPA"])[0]), RUNS),
    ("lower-case class e", "storal", lambda f: f.update({"STORAL.SPA": f["STORAL.SPA"].replace("E", "e")}), RUNS),
    ("letter in user number (I8)", "storal", put("STORAL.SPA", 2, 8, "I"),
     unreadable("STORAL.SPA", 2, (1, 8), "I", "console")),
    ("letter in space (F9.0)", "storal", put("STORAL.SPA", 3, 33, "O"),
     unreadable("STORAL.SPA", 3, (28, 36), "O", "console")),
    ("letter in carryover (F8.1)", "storal", put("STORAL.CRY", 2, 36, "o"),
     unreadable("STORAL.CRY", 2, (33, 40), "o", "console")),
    ("letter in carryover number (I8)", "storal", put("STORAL.CRY", 1, 1, "x"),
     unreadable("STORAL.CRY", 1, (1, 8), "x", "console")),
    ("letter in account space (F10.0)", "storal", put("STORAL.IND", 2, 33, "Z"),
     unreadable("STORAL.IND", 2, (28, 37), "Z", "console")),
    ("letter in storage used (F10.0)", "storal", put("STORAL.USE", 2, 20, "q"),
     stop(r"^ ERROR ENCOUNTERED READING STORAGE USED DATA$", pause=True, where="console")),
    ("letter in a storage-used number (I8)", "storal", put("STORAL.USE", 3, 3, "O"),
     stop(r"^ ERROR ENCOUNTERED READING STORAGE USED DATA$", pause=True, where="console")),
    ("letter in a transfer (F10.1)", "storal", put("STORAL.CRY", 2, 62, "Z"),
     unreadable("STORAL.CRY", 2, (55, 64), "Z", "console")),
    ("letter in STORAL.UNC", "storal", put("STORAL.UNC", 1, 25, "A"),
     stop(r"^ ERR READING STORAL.UNC $", pause=True, where="console")),
    ("empty STORAL.UNC", "storal", text("STORAL.UNC", ""), stop(r"^ ERR READING STORAL.UNC $", pause=True,
                                                                   where="console")),
    ("empty STORAL.SPA", "storal", text("STORAL.SPA", ""), stop(r"13201991", pause=True, where="console")),
    ("empty STORAL.CRY", "storal", text("STORAL.CRY", ""), RUNS),
    ("empty STORAL.USE", "storal", text("STORAL.USE", ""), RUNS),
    ("empty STORAL.IND", "storal", text("STORAL.IND", ""), stop(r"STORAL\.IND", pause=False, where="console")),
    ("STORAL.IND of four records", "storal", cut("STORAL.IND", 4), stop(r"STORAL\.IND", pause=False,
                                                                         where="console")),
    ("81 users", "storal", storal_users(80), stop(r"\b20000079\b", pause=True, where="console")),
    ("80 users", "storal", storal_users(79), ENDS),
    ("carryover of another user", "storal", put("STORAL.CRY", 3, 1, "10000009"),
     stop(r"^ DIVERSION 10000009 FROM STORAL.CRY IS DIFFERENT THAN DIVERSION 10000002 FROM STORAL.SPA$",
          pause=True, where="console")),
    ("Storal lines of 200 columns", "storal", every_line(lambda l: l.ljust(80) + "Z9" * 60), same()),
    ("Storal letters in skipped columns", "storal",
     both(every_line(lambda l: l[:8] + "#" + l[9:], ["STORAL.CRY"]), every_line(lambda l: "SKIPPED!!" + l[9:],
                                                                               ["STORAL.IND"]),
          every_line(lambda l: l[:8] + "IGNORED!" + l[16:], ["STORAL.USE"]),
          every_line(lambda l: "NOT READ AT ALL!!!!!!" + l[21:] + "  NOT READ", ["STORAL.UNC"])), same()),
    ("Storal CR LF in every file", "storal", crlf(), same()),
    ("Storal answers of 200 columns", "storal",
     lambda f: f.update(answers=join(l.ljust(10) + "Z9" * 95 for l in lines(f["answers"]))), same()),
    ("Storal CR LF answers", "storal", lambda f: f.update(answers=f["answers"].replace("\n", "\r\n")), same()),
    ("tab in a space field", "storal", put("STORAL.SPA", 2, 30, "\t"),
     unreadable("STORAL.SPA", 2, (28, 36), "\t", "console")),
    ("NUL in a user name", "storal", put("STORAL.SPA", 2, 12, "\0"), RUNS),
    ("huge and negative spaces", "storal", both(put("STORAL.SPA", 2, 28, "  1.0E30"), put("STORAL.SPA", 3, 28,
                                                                                          " -99999.")), ENDS),
    ("year not a number", "storal", lambda f: f.update(answers="20X3\n" + f["answers"].split("\n", 1)[1]),
     stop(r"20X3", pause=False, where="console")),
    ("fill not a number", "storal", lambda f: f.update(answers=f["answers"].replace("\n250\n", "\n2.5.0\n")),
     stop(r"2\.5\.0", pause=False, where="console")),
    ("STORAL.RPT exists", "storal", create("STORAL.RPT"), start_up_stop("STORAL.RPT")),
    ("CARRYOUT exists", "storal", create("CARRYOUT"), start_up_stop("CARRYOUT")),
    *[("missing " + n, "storal", remove(n), start_up_stop(n)) for n in STORAL_INPUTS],
    ("Storal disk full at 2048 bytes", "storal", file_size_limit(4), stop(r"STORAL\.RPT", where="stderr")),
]


def storal_console_cases():
    """The Storal console closed after each answer of the typical year (year, "n" and "N" to the
    MERRIVAL RANCH question, "Y" to STONY GATE, "Y" to late fill, "Y" and 250 for QUARRYGAP, four
    "N", "N" to re-enter, "Y" to CARRYOUT, Enter at the pause). End of input is not Y at a Y/N
    prompt; at the year, the repeated flood-control question and the fill it stops the run."""
    base = lines(storal_base()["answers"])
    out = []
    for k in range(len(base)):
        if k == 0:
            outcome = stop(r"YEAR", pause=False, where="console")
        elif k <= 3:
            outcome = stop(r"FLOOD CONTROL", pause=False, where="console")
        elif k == 6:
            outcome = stop(r"FILL", pause=False, where="console")
        elif k == len(base) - 1:
            outcome = same()
        else:
            outcome = RUNS
        out.append(("Storal console closed after %d answers" % k, "storal", answers(join(base[:k])), outcome))
    return out


CASES += storal_console_cases()


# ---------------------------------------------------------------------------------------------
# Running a case.

def snapshot(work):
    """Each file's content, inode and modification time (a folder as its name only)."""
    out = {}
    for n in os.listdir(work):
        path = os.path.join(work, n)
        st = os.stat(path)
        out[n] = (b"" if os.path.isdir(path) else open(path, "rb").read(), st.st_ino, st.st_mtime_ns)
    return out


def run_dir(exe, files, env):
    command = [exe]
    if "file size limit" in files:  # in blocks of 512 bytes; a write past it fails (EFBIG)
        command = ["/bin/sh", "-c", "ulimit -f %s && trap '' XFSZ && exec \"$0\"" % files["file size limit"], exe]
    inputs = {n: t for n, t in files.items() if t is not FOLDER and n not in ("answers", "file size limit")}
    work = harness.make_working_folder("robust-", files=inputs)
    try:
        for n, t in files.items():
            if t is FOLDER:
                os.mkdir(os.path.join(work, n))
        before = snapshot(work)
        try:
            p = subprocess.run(command, cwd=work, input=files.get("answers", "").encode("latin-1"),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=TIMEOUT)
            status, out, err = p.returncode, p.stdout, p.stderr
        except subprocess.TimeoutExpired as e:
            status, out, err = "timeout", e.stdout or b"", e.stderr or b""
        after = snapshot(work)
        return status, out, err, before, after
    finally:
        shutil.rmtree(work, ignore_errors=True)


def new_files(before, after):
    return {n: v[0] for n, v in after.items() if n not in before}


def check(case, prog, exe, files, clean, env):
    name, kind, edit, outcome = case[:4]
    f = dict(files)
    edit(f)
    status, out, err, before, after = run_dir(exe, f, env)
    problems = []
    if status == "timeout":
        return ["no end within %d s" % TIMEOUT]
    errtext = err.decode("latin-1")
    for mark in ("Sanitizer", "runtime error", "internal error", "LeakSanitizer"):
        if mark in errtext:
            problems.append("standard error: " + next(l for l in errtext.splitlines() if mark in l)[:200])
            break
    if status not in (0, 1):
        problems.append("exit status %s" % status)
    for n, v in before.items():
        if n not in after:
            problems.append(n + ": removed")
        elif after[n][0] != v[0]:
            problems.append(n + ": changed")
        elif after[n][1:] != v[1:]:
            problems.append(n + ": opened for writing")
    written = new_files(before, after)
    for n, data in written.items():
        if data and not data.endswith(b"\n"):
            problems.append(n + ": ends within a line")
    nal = written.get("FLOWAC.NAL", b"")
    if nal and clean is not None:
        lengths = {len(l) for l in clean[3].get("FLOWAC.NAL", b"").split(b"\n")[:-1]}
        odd = [l for l in nal.split(b"\n")[:-1] if lengths and len(l) not in lengths]
        if odd:
            problems.append("FLOWAC.NAL: a record of %d columns" % len(odd[0]))
    what = outcome[0]
    if what == "same":
        ref = clean if outcome[1] is None and outcome[2] is None else None
        if ref is None:
            g = dict(files)
            if outcome[1] is not None:
                g["answers"] = outcome[1]
            if outcome[2] is not None:
                outcome[2](g)
            st, o, e, b, a = run_dir(exe, g, env)
            ref = (st, o, e, new_files(b, a))
        if status != ref[0]:
            problems.append("status %s, the clean run %s" % (status, ref[0]))
        if out != ref[1]:
            problems.append("console differs from the clean run")
        for n in sorted(set(written) | set(ref[3])):
            if written.get(n) != ref[3].get(n):
                problems.append(n + ": differs from the clean run")
    elif what in ("runs", "stop0"):
        if status != 0:
            problems.append("status %s, expected 0 (%s)" % (status, last_line(written, out, err)))
    elif what == "ends":
        pass
    elif what == "stop":
        message, where, pause, prefix, leaves = outcome[1:6]
        if leaves is not None and set(written) - set(leaves):
            problems.append("files created: " + " ".join(sorted(set(written) - set(leaves))))
        if status != 1:
            problems.append("status %s, expected 1" % status)
        rpt = written.get("FLOWAC.RPT", b"").decode("latin-1")
        if message is None:
            if rpt:
                problems.append("FLOWAC.RPT holds a message")
        else:
            rx = re.compile(message, re.M)
            if not rx.search(errtext):
                problems.append("standard error lacks /%s/: %r" % (message, errtext[-200:]))
            if where == "stderr":
                pass
            elif where == "report" and prog != "Storal":
                last = rpt.split("\n")[-2] if rpt.endswith("\n") else ""
                if not rx.search(last):
                    problems.append("FLOWAC.RPT does not end with /%s/ (last line %r)" % (message, last[:120]))
            else:
                if not rx.search(out.decode("latin-1")):
                    problems.append("console lacks /%s/" % message)
        if pause is not None and prog in ("FLOWACPC", "Storal"):
            paused = out.decode("latin-1").rstrip().endswith(PAUSE)
            if paused != pause:
                problems.append("pause %s, expected %s" % (paused, pause))
        if prefix is not None:
            g = dict(files)
            prefix(g)
            st, o, e, b, a = run_dir(exe, g, env)
            ref = new_files(b, a)
            got = written.get("FLOWAC.RPT", b"")
            got = got[:got.rstrip(b"\n").rfind(b"\n") + 1]
            if not ref.get("FLOWAC.RPT", b"").startswith(got) or not got:
                problems.append("FLOWAC.RPT up to the stop is not the report of the run that goes on")
            if not ref.get("FLOWAC.NAL", b"").startswith(written.get("FLOWAC.NAL", b"")):
                problems.append("FLOWAC.NAL is not the beginning of the run that goes on")
        if prog == "FLOWAC" and out.decode("latin-1").rstrip().endswith(PAUSE):
            problems.append("the legacy build paused")
    return problems


def last_line(written, out, err):
    e = err.decode("latin-1").strip().splitlines()
    return e[-1][:120] if e else "no message"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--flowacpc")
    ap.add_argument("--flowac")
    ap.add_argument("--storal")
    ap.add_argument("--only", default="")
    ap.add_argument("-v", action="store_true")
    # The Windows build under Wine: a file size limit of the process is not a full disk there
    # (Wine turns it into another error and cannot save its own prefix); those rows are left out.
    ap.add_argument("--no-size-limit", action="store_true")
    args = ap.parse_args()
    for a in ("flowacpc", "flowac", "storal"):
        if getattr(args, a):
            setattr(args, a, os.path.abspath(getattr(args, a)))
    env = harness.environment(ASAN_OPTIONS="detect_leaks=1:exitcode=86", UBSAN_OPTIONS="print_stacktrace=1:exitcode=87")
    progs = []
    if args.flowacpc:
        progs.append(("FLOWACPC", "flow", args.flowacpc, flow_base(False)))
    if args.flowac:
        progs.append(("FLOWAC", "flow", args.flowac, flow_base(True)))
    if args.storal:
        progs.append(("Storal", "storal", args.storal, storal_base()))
    clean = {}
    for prog, kind, exe, files in progs:
        st, o, e, b, a = run_dir(exe, files, env)
        clean[prog] = (st, o, e, new_files(b, a))
        if st != 0:
            print("%s: the clean directory does not run (status %s): %s" % (prog, st, e.decode()[-300:]))
            return 1
    jobs = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        for case in CASES:
            if args.only not in case[0]:
                continue
            if args.no_size_limit and getattr(case[2], "file_size_limit", False):
                continue
            for prog, kind, exe, files in progs:
                if kind == case[1] and (len(case) < 6 or case[5] == prog):
                    jobs.append((case, prog, pool.submit(check, case, prog, exe, files, clean[prog], env)))
        failed = known = 0
        for case, prog, job in jobs:
            problems = job.result()
            fails = case[4] if len(case) > 4 else None
            if problems and fails:
                known += 1
                print("KNOWN FAULT %s [%s]: %s (%s)" % (case[0], prog, "; ".join(problems), fails))
            elif problems:
                failed += 1
                print("FAIL %s [%s]: %s" % (case[0], prog, "; ".join(problems)))
            elif fails:
                print("PASSES %s [%s] (marked as a known fault: %s)" % (case[0], prog, fails))
            elif args.v:
                print("ok   %s [%s]" % (case[0], prog))
    print("%d runs, %d failed, %d known faults" % (len(jobs), failed, known))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
