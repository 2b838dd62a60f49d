"""flowac: the flow-accounting program's season as tables, its run in memory, its results as arrays.

A season is the eleven input files of a flow-accounting folder (FLOWAC.IND, FLOWAC.DPL, ...).

    import flowac
    season = flowac.Season.read("run1")            # the folder's files, as tables
    season.rights.loc[3, "rightAmount"] /= 2       # edit the tables in place
    result = season.run(answers=["Y", "Y", "Y"])   # the program's run, in memory
    result.diversions                              # one row per day and diversion
    result.takes                                   # per right and day: asked, taken, limit
    result.files()["FLOWAC.RPT"]                   # the report, byte for byte the program's
    season.write("run1-halved")                    # the inputs into a new folder

Tables (pandas DataFrames, columns named as the files' definitions name their fields):
    season.rights          FLOWAC.RTS, one row per right in file order
    season.diversions      FLOWAC.DPL, the diversion list
    season.flows           FLOWAC.HSF, the gauges' daily flows
    season.diversion_days  FLOWAC.HSD, the diversions' daily records
    season.reservoir_days  FLOWAC.HSR, the reservoirs' daily records
    season.carried_diversions, .carried_reservoirs, .carried_system
                           FLOWAC.ALD, FLOWAC.ALR, FLOWAC.ALM, the totals carried over
    season.season_totals   FLOSYS.IND and FLOCAN.IND, their values in file order
    season.control         FLOWAC.IND, a dict: group 1's values by name (reachCount, ...), then
                           groups 2 to 13 as lists by their tables' names (reportStreams,
                           reachDown, ..., reachName, resName)

A run takes the tables as they stand: a changed value goes into its field's columns as
season.write would write it (a value its field cannot hold is refused naming the table, the
row and the column), so that the program run on the written folder gives what run() gave.
season.rights may also lose, gain or reorder rows (rightCount follows where it counted every
line); the other tables keep their rows. A control group changed in length must be as long as
the group 1 value that counts it.
A run releases the interpreter lock: seasons run side by side on threads, sharing nothing;
its outputs are made into bytes and tables only when asked for.

Where the program would stop (read(): a file missing; run(): every other stop) InputError is
raised, whose .problems say where
(.kind, .file, .line, .columns, .message) and whose .files() are the outputs the stopped
program leaves. Values the readers repair are warnings in result.problems.

flowac.check(folder) lists a folder's problems; flowac.storal holds the year-end allocation.
"""
import datetime
import os

import numpy as np
import pandas as pd

from . import _flowac
from . import _control

__all__ = ["Season", "Result", "InputError", "Problem", "INPUT_FILES", "check", "problems_frame", "read_inputs"]

# The eleven inputs, in the order the program opens them.
INPUT_FILES = ("FLOWAC.IND", "FLOWAC.DPL", "FLOSYS.IND", "FLOCAN.IND", "FLOWAC.RTS", "FLOWAC.HSF",
               "FLOWAC.HSD", "FLOWAC.HSR", "FLOWAC.ALD", "FLOWAC.ALR", "FLOWAC.ALM")

# The tables of one-line records: attribute, file, record of the file's definition.
_TABLES = (("diversions", "FLOWAC.DPL", "diversion"), ("rights", "FLOWAC.RTS", "right"),
           ("flows", "FLOWAC.HSF", "flow"), ("diversion_days", "FLOWAC.HSD", "diversion"),
           ("reservoir_days", "FLOWAC.HSR", "reservoir"), ("carried_diversions", "FLOWAC.ALD", "diversion"),
           ("carried_reservoirs", "FLOWAC.ALR", "reservoir"), ("carried_system", "FLOWAC.ALM", "system"))

_DEFINITIONS = None


def _definitions():
    global _DEFINITIONS
    if _DEFINITIONS is None:
        _DEFINITIONS = {(d["file"], d["record"]): d for d in _flowac.definitions()}
    return _DEFINITIONS


class Problem:
    """A problem of a folder, as the library's typed problems have it: .kind (what is wrong:
    "unreadableField", "fileMissing", "wrongDate", "valueOutOfRange", "missingRecord", ...),
    .severity ("error": the run stops on it; "warning": it goes on, a repaired value), .file,
    .line (0: the file as a whole), .columns (first, last; (0, 0): the whole line), .message
    (the program's own message), .found, .expected and the kind's data in .data (key,
    dateFound, dateExpected, value, low, high, count, quantity, repair, ...)."""

    def __init__(self, kind, file, line=0, columns=(0, 0), message="", found="", expected="",
                 severity="error", data=None):
        self.kind, self.file, self.line, self.columns = kind, file, line, tuple(columns)
        self.message, self.found, self.expected, self.severity = message, found, expected, severity
        self.data = dict(data or {})

    _DATA = ("quantity", "repair", "key", "otherKey", "dateFound", "dateExpected", "value", "low", "high",
             "bounded", "count", "expectedCount")

    @classmethod
    def _of(cls, d):
        return cls(d["kind"], d["file"], d["line"], d["columns"], d["message"], d["found"], d["expected"],
                   d["severity"], {k: d[k] for k in cls._DATA})

    when = ""  # for the checker's problems: the answers it matters for ("": whatever they are)

    def __repr__(self):
        return "Problem(%r, %r, line=%d, columns=%r, message=%r)" % (self.kind, self.file, self.line,
                                                                     self.columns, self.message)


def problems_frame(problems):
    """Problems as a DataFrame: a row each, columns kind, severity, file, line, first, last,
    message and when (the answers a checker's problem matters for)."""
    return pd.DataFrame({"kind": [p.kind for p in problems], "severity": [p.severity for p in problems],
                         "file": [p.file for p in problems], "line": [p.line for p in problems],
                         "first": [p.columns[0] for p in problems], "last": [p.columns[1] for p in problems],
                         "message": [p.message for p in problems], "when": [p.when for p in problems]})


class InputError(Exception):
    """The run stops where the program would: .problems (the first is the one it stopped on),
    .status (the program's exit status), .files() (the outputs the stopped program leaves,
    its report ending in the message) and .summary (the run summary's lines)."""

    def __init__(self, problems, files=None, status=1, summary=(), reports=True):
        self.problems, self.status, self.summary = list(problems), status, list(summary)
        self._files = dict(files or {})
        self._reports = reports
        first = self.problems[0] if self.problems else None
        super().__init__(first.message.strip() if first else "the run stopped")

    def files(self):
        """The output files the stopped program leaves: {name: bytes}."""
        if not self._reports:
            raise NoFilesError()
        return dict(self._files)


class NoFilesError(RuntimeError):
    """files() of a run made with files=False: it laid out no output file."""

    def __init__(self):
        super().__init__("the run was made with files=False and laid out no output file; "
                         "run the season with files=True (the default) for the program's files")


def read_inputs(folder, names):
    """The files `names` of `folder` as bytes by name, read as the programs' readers take them (a
    regular file of at most 64 MiB). The first that cannot be read raises InputError whose
    problem is the program's own (kind "fileMissing" with the message " FILE FLOWAC.HSR NOT
    FOUND", or "fileUnusable": a folder, a pipe, a file too long), naming the file by its name."""
    texts, problem = _flowac.read_inputs(os.fspath(folder), list(names))
    if problem is not None:
        raise InputError([Problem._of(problem)])
    return texts


def _number(text, kind):
    """A field's text as the programs read it: blank is 0; NaN where it is no number."""
    s = text.strip()
    if not s:
        return 0
    try:
        return int(s) if kind == "I" else float(s)
    except ValueError:
        return np.nan


def _column(block, first, last, kind):
    """One field of every record: the columns first..last of the records' block (a row of bytes
    per record, padded with blanks), as the programs read them."""
    texts = np.ascontiguousarray(block[:, first - 1:last]).view("S%d" % (last - first + 1)).ravel()
    if kind == "A":
        return texts.astype("U")
    blank = np.char.strip(texts) == b""
    filled = np.where(blank, b"0", texts)
    try:
        return filled.astype(np.int64 if kind == "I" else np.float64)
    except ValueError:  # a field that is no number: NaN there
        return np.array([_number(t.decode("latin-1"), kind) for t in texts], dtype=np.float64)


def _table(text, fields):
    """A DataFrame of a file's one-line records (its text as bytes), a column per field (an
    unnamed field only where some record fills it)."""
    width = max([f[2] for f in fields] + [1])
    block = _flowac.record_block(text, width)
    columns = {}
    for name, first, last, _line, kind, _w, _d in fields:
        if name.startswith("value") and not (block[:, first - 1:last] != ord(" ")).any():
            continue
        columns[name] = _column(block, first, last, kind)
    return pd.DataFrame(columns)


def _split(text):
    """The lines of a file's text without their line ends (a CR before the LF kept apart), and
    whether the text ends in a line end."""
    lines = text.split("\n")
    ended = lines[-1] == ""
    if ended:
        lines.pop()
    return lines, ended


def _field_text(value, kind, w, d, where):
    """A value written in its field: right-justified; Fw.d with the decimals it needs (a point
    typed where it has any, at least d of them when d of them hold it); refused naming `where`
    when the field cannot hold it."""
    if kind == "A":
        t = str(value)
        if len(t) > w:
            raise ValueError("%s: %r does not fit in A%d" % (where, t, w))
        return t.ljust(w)
    if value is None or (isinstance(value, float) and not np.isfinite(value)):
        raise ValueError("%s: %r is not a number" % (where, value))
    if kind == "I":
        if float(value) != int(value):
            raise ValueError("%s: %r is not a whole number (I%d)" % (where, value, w))
        t = str(int(value))
    else:
        v = float(value)
        t = "%.*f" % (d, v) if d > 0 and round(v, d) == v else np.format_float_positional(v, trim="-")
        if t.endswith(".") or t == "-0":
            t = t.rstrip(".")
    if len(t) > w:
        raise ValueError("%s: %r does not fit in %s%d.%d" % (where, value, kind, w, d) if kind == "F" else
                         "%s: %r does not fit in I%d" % (where, value, w))
    return t.rjust(w)


def _unchanged(table, before):
    """Whether `table` is `before` value for value, in the same rows and columns (a column
    at a time: much quicker than DataFrame.equals on the text columns)."""
    if table is before:
        return True
    if table.shape != before.shape or not table.columns.equals(before.columns) or \
            not table.index.equals(before.index):
        return False
    for column in table.columns:
        a, b = table[column].to_numpy(), before[column].to_numpy()
        if a.dtype != b.dtype or not np.array_equal(a, b, equal_nan=a.dtype.kind == "f"):
            return False
    return True


def _item(v):
    """A table's value as a Python number or text."""
    return v.item() if hasattr(v, "item") else v


def _same(a, b):
    if isinstance(a, str) or isinstance(b, str):
        return a == b
    if pd.isna(a) and pd.isna(b):
        return True
    return a == b


def _differing(now, was):
    """The rows where a column's values differ from those read (as _same tells them apart): a
    comparison of whole arrays where both are numbers, value by value otherwise."""
    if now.dtype.kind in "iuf" and was.dtype.kind in "iuf":
        differ = now != was
        if now.dtype.kind == "f" and was.dtype.kind == "f":
            differ &= ~(np.isnan(now) & np.isnan(was))
        return np.flatnonzero(differ)
    return np.flatnonzero(np.array([not _same(a, b) for a, b in zip(now, was)], dtype=bool))


class Season:
    """The eleven inputs of a flow-accounting folder: the texts as read and the tables made of
    them. Season.read(folder) makes one; edit its tables in place, then run() or write()."""

    def __init__(self, texts, legacy=False, folder=None):
        self._texts = dict(texts)
        self.legacy = legacy
        self.folder = folder
        self._lines = {}
        self._pristine = {}
        defs = _definitions()
        for attr, file, record in _TABLES:
            lines, _ = _split(self._texts[file].decode("latin-1"))
            self._lines[file] = lines
            table = _table(self._texts[file], defs[(file, record)]["fields"])
            setattr(self, attr, table)
            self._pristine[attr] = table.copy()
        self.season_totals = {f: self._totals(f) for f in ("FLOSYS.IND", "FLOCAN.IND")}
        ind, _ = _split(self._texts["FLOWAC.IND"].decode("latin-1"))
        self._control_read = _control.Control(ind, defs[("FLOWAC.IND", "group 1")]["fields"])
        self.control = _control.copied(self._control_read.values)
        self._pristine_control = _control.copied(self._control_read.values)

    def _totals(self, file):
        values = []
        for line in _split(self._texts[file].decode("latin-1"))[0]:
            for k in range(0, len(line.rstrip("\r")), 10):
                values.append(_number(line[k:k + 10], "F"))
        return np.array(values, dtype=np.float64)

    @classmethod
    def read(cls, folder, legacy=False):
        """The season of `folder` (the eleven inputs; `legacy`: for the legacy build FLOWAC).
        A file missing raises InputError naming it, as the program's start would."""
        return cls(read_inputs(folder, INPUT_FILES), legacy=legacy, folder=folder)

    def texts(self):
        """The input files as the tables stand: {name: bytes}, each changed value written into its
        field's columns, every other line as it was read. Raises ValueError naming the table,
        row and column of a value its field cannot hold. season.rights may also have rows
        removed, added or put in another order (each row is the line read under its index
        label, a label not read being a new line laid out from its values); rightCount follows
        the rows where it counted every line of the file. The other tables change values only."""
        out = dict(self._texts)
        control = {k: list(v) if isinstance(v, (list, tuple, np.ndarray)) else v for k, v in self.control.items()}
        defs = _definitions()
        for attr, file, record in _TABLES:
            table, before = getattr(self, attr), self._pristine[attr]
            if _unchanged(table, before):
                continue
            fields = {f[0]: f for f in defs[(file, record)]["fields"]}
            for column in table.columns:
                if column not in before.columns or column not in fields:
                    raise ValueError("%s: column %r is not a field of %s" % (attr, column, file))
            if table.index.equals(before.index):
                lines = self._changed_lines(attr, file, table, before, fields)
            elif attr == "rights":
                lines = self._rows_lines(attr, file, table, before, fields)
                if self._pristine_control.get("rightCount") == len(before) and \
                        _same(control.get("rightCount"), self._pristine_control.get("rightCount")):
                    control["rightCount"] = len(table)
            else:
                raise ValueError("%s: rows added, removed or moved (%d read, %d now): the rows of %s stay as "
                                 "read, change values only (season.rights takes rows added or removed)"
                                 % (attr, len(before), len(table), file))
            ended = self._texts[file].endswith(b"\n")  # as _split tells it, without splitting again
            out[file] = ("\n".join(lines) + ("\n" if ended or not self._lines[file] else "")).encode("latin-1")
        if control != self._control_read.values:
            _, ended = _split(self._texts["FLOWAC.IND"].decode("latin-1"))
            lines = self._control_read.text_lines(control)
            out["FLOWAC.IND"] = ("\n".join(lines) + ("\n" if ended else "")).encode("latin-1")
        return out

    def _changed_lines(self, attr, file, table, before, fields):
        """The lines of `file` with the values of `table` that differ from those read written in."""
        lines = list(self._lines[file])
        for column in table.columns:
            now, was = table[column].to_numpy(), before[column].to_numpy()
            for row in _differing(now, was):
                _name, first, last, _l, kind, w, d = fields[column]
                text = _field_text(_item(now[row]), kind, w, d, "%s row %d column %s" % (attr, row, column))
                lines[row] = _control._put(lines[row], first, last, text)
        return lines

    def _rows_lines(self, attr, file, table, before, fields):
        """The lines of `file` for the rows of `table` in their order: a row under the label of a
        row read is that line with its changed values written in, any other a new line of its
        values (every named field needed)."""
        lines = []
        read = len(before)
        for pos, label in enumerate(table.index):
            row = table.iloc[pos]
            known = isinstance(label, (int, np.integer)) and 0 <= label < read
            line = self._lines[file][label] if known else ""
            for column in table.columns:
                v = _item(row[column])
                if known and _same(v, _item(before.at[label, column])):
                    continue
                _name, first, last, _l, kind, w, d = fields[column]
                where = "%s row %r column %s" % (attr, label, column)
                if not known and (v is None or (isinstance(v, float) and np.isnan(v))):
                    raise ValueError("%s: a new row needs every value" % where)
                line = _control._put(line, first, last, _field_text(v, kind, w, d, where))
            lines.append(line)
        return lines

    def write(self, folder):
        """The inputs into the new folder `folder` (it must not exist): unchanged records as they
        were read, a changed value in its field's columns with the decimals it needs."""
        texts = self.texts()
        os.makedirs(folder, exist_ok=False)
        for name, text in texts.items():
            with open(os.path.join(folder, name), "xb") as f:
                f.write(text)

    def run(self, answers=("Y", "Y", "Y"), run_date=None, takes=True, files=True):
        """The program's start-up and day loop in memory on the tables as they stand; no file is
        read or written. `answers`: the console lines as they would be piped (lines beyond those
        asked are ignored); `run_date`: a datetime.date for the report headings (None: as the
        program takes it, SOURCE_DATE_EPOCH where set, else today); `takes`: keep the takes of
        every right and day (result.takes); `files=False`: lay out none of the program's output
        files (report pages, report streams, trace lines, results file, listing), for a run that
        needs only the results and takes (their values, the status, problems and stops are those
        of the run with files; result.files() then raises NoFilesError, and the summary's "wrote"
        line names what the start-up created).
        Returns a Result; raises InputError where the program would stop."""
        date = None
        if run_date is not None:
            date = (run_date.year, run_date.month, run_date.day)
        typed = "".join(str(a) + "\n" for a in (answers or ()))
        r = _flowac.run(self.legacy, self.texts(), typed, date, bool(takes), bool(files))
        return Result._of(r, self, bool(files))


def _date(keys):
    """Date keys (year and day of year, 2011154) as datetime64 dates."""
    keys = np.asarray(keys, dtype=np.int64)
    years = (keys // 1000 - 1970).astype("datetime64[Y]").astype("datetime64[D]")
    return years + (keys % 1000 - 1).astype("timedelta64[D]")


def _dates(keys):
    """The dates of date keys, each distinct key converted once."""
    unique, at = np.unique(np.asarray(keys, dtype=np.int64), return_inverse=True)
    return _date(unique).astype("datetime64[ns]")[at]


def _results(arrays):
    """The results file's D, R, F and M records as four DataFrames with ISO dates, their values
    as the run computed them (the file rounds them to its decimals)."""
    defs = _definitions()
    out = {}
    for kind in "DRFM":
        ids, keys, values = arrays[kind]
        columns = {}
        numbers = 0  # the record's numeric fields so far: its station, its date key, its values
        for name, _first, _last, _line, field, _w, _d in defs[("FLOWAC.NAL", kind)]["fields"]:
            if field == "A":  # the type letter
                columns[name] = np.full(len(ids), kind, dtype="U1")
                continue
            if numbers < 2:
                columns[name] = (ids, keys)[numbers]
            else:
                v = values[:, numbers - 2]
                columns[name] = v.astype(np.int64) if field == "I" else v
            numbers += 1
        t = pd.DataFrame(columns)
        t.insert(0, "date", _dates(keys))
        out[kind] = t
    return out


class Result:
    """A run's results: .diversions, .reservoirs, .reaches, .system (the results file's records,
    one row per day and station, a `date` column as datetime64, the values as the run computed
    them, which the file holds rounded to 0.1), .takes (per right and day:
    what it asked, what it took, the limit that applied), .summary (the run summary's lines),
    .problems (the values the readers repaired), .console (what the console showed) and
    .files() (the outputs the program leaves, byte for byte)."""

    @classmethod
    def _of(cls, r, season, files=True):
        problems = [Problem._of(p) for p in r["warnings"]]
        if r["status"] != 0:
            stop = []
            if r["stop"] is not None:
                stop.append(Problem._of(r["stop"]))
            else:
                message = r["stderr"].split("\n", 1)[0]
                stop.append(Problem("other", "", message=message))
            if r["status"] != 1:
                raise RuntimeError("the run ended with status %d: %s" % (r["status"], r["stderr"].strip()))
            raise InputError(stop + problems, r["output"].files() if files else None, r["status"], r["summary"],
                             reports=files)
        self = cls()
        # the outputs stay in the module until asked for: a run in a sweep may need none of them
        self._output = r["output"]
        self._files = None
        self._reports = files
        self.summary = list(r["summary"])
        self.problems = problems
        self.console = r["console"]
        self._limits = r["limits"]
        self._takes = None
        self._results = None
        return self

    def _tables(self):
        if self._results is None:
            self._results = _results(self._output.results())
        return self._results

    @property
    def diversions(self):
        """The results file's D records: a row per measured day and diversion."""
        return self._tables()["D"]

    @property
    def reservoirs(self):
        """The results file's R records: a row per measured day and reservoir."""
        return self._tables()["R"]

    @property
    def reaches(self):
        """The results file's F records: a row per measured day and reach."""
        return self._tables()["F"]

    @property
    def system(self):
        """The results file's three M records of each measured day."""
        return self._tables()["M"]

    @property
    def takes(self):
        """The takes per right and day: a row per day and right, day by day and the rights in
        turn, each the right's take of the day (the passes of its sharing group book one upon
        another: asked is what it asked for at its first take, taken what all its takes took
        together, limit that of its last take): date, day (of the period), dateKey, right (its row of FLOWAC.RTS,
        from 1), asked, taken, limit (none, water, canalNeed, ownVolume, storageRightFull) and
        the trace's figures (remainingNaturalFlow, storageFlow, prorationFactor). A right that
        the allocation did not work out on a day (a pass in which no right of its sharing group
        asks for anything) has no row for it."""
        if self._takes is None:
            t, limits = self._output.takes(), self._limits
            frame = pd.DataFrame({"day": t["day"], "dateKey": t["dateKey"], "right": t["right"],
                                  "asked": t["asked"], "taken": t["taken"],
                                  "limit": pd.Categorical.from_codes(t["limit"], limits),
                                  "remainingNaturalFlow": t["remainingNaturalFlow"],
                                  "storageFlow": t["storageFlow"], "prorationFactor": t["prorationFactor"]})
            frame.insert(0, "date", _dates(frame["dateKey"].to_numpy()))
            self._takes = frame
        return self._takes

    def files(self):
        """The output files the program leaves (FLOWAC.RPT, FLOWAC.NAL, FLOWAC.Rnn): {name: bytes}."""
        if not self._reports:
            raise NoFilesError()
        if self._files is None:
            self._files = self._output.files()
        return dict(self._files)


def check(folder, answers=None, legacy=False):
    """Every problem of `folder` found before a run, as the checker (flowac-check) finds them:
    a list of Problem, sorted by file, line and column, errors (the stops of the programs' own
    readers, start-up and day loop) and warnings (what a run accepts but is very likely a
    mistake, the values the readers repair). `answers`: the console lines as they would be
    piped (None: every choice of them is tried; a problem's .when then says for which it
    matters, "" for all). An empty list for a folder without a problem; problems_frame(...)
    makes a DataFrame of it."""
    typed = None if answers is None else "".join(str(a) + "\n" for a in answers)
    found = _flowac.check(os.fspath(folder), typed, bool(legacy))
    problems = []
    for d in found:
        p = Problem._of(d)
        p.when = d["when"]
        problems.append(p)
    return problems


from . import storal  # noqa: E402  (flowac.storal, the year-end allocation)
from .sweep import sweep  # noqa: E402  (flowac.sweep(...): scenario sweeps; flowac-sweep is its command)
