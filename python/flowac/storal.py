"""flowac.storal: the year-end storage allocation (Storal) of a folder, run in memory.

    from flowac import storal
    allocation = storal.Allocation.read("storal")       # STORAL.IND, .CRY, .SPA, .USE, .UNC
    result = allocation.run(answers=["2025", "N", "N", "N", "Y"])
    result.files()["STORAL.RPT"]                         # byte for byte Storal's report
    result.tables["Table 4"]                             # a DataFrame: a row per user

A stop raises flowac.InputError as for a season.
"""
import re

import numpy as np
import pandas as pd

from . import _flowac
from . import InputError, Problem, read_inputs

# The columns of each table, in the report's order (the layouts of its rows give their places).
_TABLE_COLUMNS = {
    "1": ("reservoir", "space", "fill", "evaporation", "yield"),
    "2": ("number", "user", "space1", "space2", "space3", "space4", "space5", "total"),
    "3": ("number", "user", "quarryGapStorage", "merrivalCarryover", "merrivalNewFill", "merrivalStorage",
          "stonyGateCarryover", "stonyGateNewFill", "stonyGateStorage"),
    "3 continued": ("number", "user", "merrivalLastFillCarryover", "merrivalLastFillNewFill",
                    "merrivalLastFillStorage", "stonyGateLastFillCarryover", "stonyGateLastFillNewFill",
                    "stonyGateLastFillStorage", "totalCarryover", "totalNewFill", "totalStorage"),
    "4": ("number", "user", "quarryGap", "merrival", "stonyGate", "subtotal", "transfers", "rentalPool",
          "total", "afterLoss"),
    "5": ("number", "user", "beginningStorage", "storageUsed", "balance", "unusedTransfers", "unusedBank",
          "excessUsed", "quarryGapUnused", "merrivalCarryover", "stonyGateCarryover"),
    "6": ("reservoir", "carryover", "lateFill", "total"),
}


def _row(line, fields):
    """A report line read through a table row's fields: the values, or None where it is no row
    (a number field that holds no number, no name, or the total line)."""
    values, numbers = [], 0
    for first, last, kind in fields:
        t = line[first - 1:last].strip()
        if kind == "A":
            if t in ("", "TOTAL"):  # a heading's run date, a page's blank line, the total
                return None
            values.append(t)
            continue
        try:
            values.append((int if kind == "I" else float)(t) if t else 0)
        except ValueError:
            return None
        numbers += bool(t)
    return values if numbers else None


def _tables(report):
    """Tables 1 to 6 of a report (and Table 3's continuation) as DataFrames, a row per line of
    values, the total lines left out: {"Table 1": frame, ..., "Table 3 continued": frame}."""
    rows = _flowac.storal_table_rows()
    sections = {}
    marks = list(re.finditer(r"^.*\bTABLE\s+(\d)\b.*$", report, flags=re.M))
    for k, m in enumerate(marks):
        end = marks[k + 1].start() if k + 1 < len(marks) else len(report)
        table = m.group(1) + (" continued" if "(CONTINUED)" in m.group(0) else "")
        sections.setdefault(table, []).extend(report[m.end():end].split("\n"))
    out = {}
    for table, columns in _TABLE_COLUMNS.items():
        found = [r for r in (_row(l, rows[table]) for l in sections.get(table, ())) if r is not None]
        frame = pd.DataFrame(found, columns=list(columns)) if found else pd.DataFrame(columns=list(columns))
        for c, (_f, _l, kind) in zip(columns, rows[table]):
            if kind != "A":
                frame[c] = frame[c].astype(np.int64 if kind == "I" else np.float64)
        out["Table " + table] = frame
    return out


__all__ = ["Allocation", "AllocationResult", "INPUT_FILES"]

INPUT_FILES = ("STORAL.IND", "STORAL.CRY", "STORAL.SPA", "STORAL.USE", "STORAL.UNC")


class Allocation:
    """The five inputs of a year-end allocation folder, as read (texts by file name)."""

    def __init__(self, texts, folder=None):
        self.texts = dict(texts)
        self.folder = folder

    @classmethod
    def read(cls, folder):
        """The allocation of `folder`; a file missing or unusable raises InputError naming it, as
        Storal's start would (flowac.read_inputs)."""
        return cls(read_inputs(folder, INPUT_FILES), folder)

    def run(self, answers=(), run_date=None):
        """Storal's run in memory: `answers` the console lines as piped, `run_date` a datetime.date
        for the report (None: as the program takes it). Returns an AllocationResult; raises
        InputError where Storal stops."""
        date = (run_date.year, run_date.month, run_date.day) if run_date is not None else None
        r = _flowac.run_storal(self.texts, "".join(str(a) + "\n" for a in answers), date)
        if r["status"] != 0:
            stop = [Problem._of(r["stop"])] if r["stop"] is not None else [Problem("other", "", message=r["stderr"])]
            raise InputError(stop, r["files"], r["status"])
        return AllocationResult(r)


class AllocationResult:
    """Storal's outputs: .files() (STORAL.RPT, CARRYOUT where asked), .console, .summary,
    .tables (Tables 1 to 6 of the report as DataFrames, "Table 1" to "Table 6" and
    "Table 3 continued", a row per reservoir or user, the values as the report shows them)
    and .table_texts (each table's text of the report, by its heading "TABLE 1" to "TABLE 6")."""

    def __init__(self, r):
        self._files = r["files"]
        self.console = r["console"]
        self.summary = [l for l in r["stderr"].split("\n") if l.startswith("Storal:")]
        report = self._files.get("STORAL.RPT", b"").decode("latin-1")
        self.table_texts = {}
        marks = list(re.finditer(r"^.*\bTABLE\s+(\d)\b.*$", report, flags=re.M))
        for k, m in enumerate(marks):
            end = marks[k + 1].start() if k + 1 < len(marks) else len(report)
            self.table_texts.setdefault("TABLE " + m.group(1), "")
            self.table_texts["TABLE " + m.group(1)] += report[m.start():end]
        self._report = report
        self._tables = None

    @property
    def tables(self):
        """Tables 1 to 6 as DataFrames (see the class)."""
        if self._tables is None:
            self._tables = _tables(self._report)
        return self._tables

    def files(self):
        """The output files Storal leaves: {name: bytes}."""
        return dict(self._files)
