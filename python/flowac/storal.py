"""flowac.storal: the year-end storage allocation (Storal) of a folder, run in memory.

    from flowac import storal
    allocation = storal.Allocation.read("storal")       # STORAL.IND, .CRY, .SPA, .USE, .UNC
    result = allocation.run(answers=["2025", "N", "N", "N", "Y"])
    result.files()["STORAL.RPT"]                         # byte for byte Storal's report
    result.tables                                        # {"Table 1": text, ...}

A stop raises flowac.InputError as for a season.
"""
import os
import re

from . import _flowac
from . import InputError, Problem

__all__ = ["Allocation", "AllocationResult", "INPUT_FILES"]

INPUT_FILES = ("STORAL.IND", "STORAL.CRY", "STORAL.SPA", "STORAL.USE", "STORAL.UNC")


class Allocation:
    """The five inputs of a year-end allocation folder, as read (texts by file name)."""

    def __init__(self, texts, folder=None):
        self.texts = dict(texts)
        self.folder = folder

    @classmethod
    def read(cls, folder):
        """The allocation of `folder`; a file missing raises InputError naming it."""
        texts = {}
        for name in INPUT_FILES:
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                raise InputError([Problem("fileMissing", name, message=" FILE %s NOT FOUND" % name)])
            with open(path, "rb") as f:
                texts[name] = f.read()
        return cls(texts, folder)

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
    """Storal's outputs: .files() (STORAL.RPT, CARRYOUT where asked), .console, .summary and
    .tables (each table's text of the report, by its heading "TABLE 1" to "TABLE 6")."""

    def __init__(self, r):
        self._files = r["files"]
        self.console = r["console"]
        self.summary = [l for l in r["stderr"].split("\n") if l.startswith("Storal:")]
        report = self._files.get("STORAL.RPT", b"").decode("latin-1")
        self.tables = {}
        marks = list(re.finditer(r"^.*\bTABLE\s+(\d)\b.*$", report, flags=re.M))
        for k, m in enumerate(marks):
            end = marks[k + 1].start() if k + 1 < len(marks) else len(report)
            self.tables.setdefault("TABLE " + m.group(1), "")
            self.tables["TABLE " + m.group(1)] += report[m.start():end]

    def files(self):
        """The output files Storal leaves: {name: bytes}."""
        return dict(self._files)
