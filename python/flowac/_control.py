"""FLOWAC.IND, the control file, as a dict of its values (season.control), and back.

Group 1's nineteen values under their names (diversionCount, reachCount, rightCount, ...),
then groups 2 to 13 as lists under the names of their tables: reportStreams, reachDown,
reachOrder, reachRes, reachAvgDays, reachKind, gaugedReach, reachFlowLag, reachDivLag,
resDayLag (integers), reachName and resName (texts, their trailing blanks dropped). A group
holds as many values as group 1 counts for it (reportStreams three, reachDown reachCount, ...).
"""
import copy

import numpy as np

# Groups 2 to 13 in file order: name, the group 1 value that counts its values (None: a fixed
# count), the values to a line, the width of a value, whether the values are names.
GROUPS = (("reportStreams", 3, 16, 5, False), ("reachDown", "reachCount", 16, 5, False),
          ("reachOrder", "reachCount", 16, 5, False), ("reachRes", "reachCount", 16, 5, False),
          ("reachAvgDays", "reachCount", 16, 5, False), ("reachKind", "reachCount", 16, 5, False),
          ("gaugedReach", "flowStationCount", 16, 5, False), ("reachFlowLag", "reachCount", 16, 5, False),
          ("reachDivLag", "reachCount", 16, 5, False), ("resDayLag", "reservoirCount", 16, 5, False),
          ("reachName", "reachCount", 3, 24, True), ("resName", "reservoirCount", 5, 16, True))


def _integer(text):
    """An I field as the readers take it: blanks anywhere ignored, all blank 0; None where it
    holds no whole number."""
    t = text.replace(" ", "")
    if not t:
        return 0
    try:
        return int(t)
    except ValueError:
        return None


def _count(values, counted):
    n = counted if isinstance(counted, int) else values.get(counted)
    return n if isinstance(n, (int, np.integer)) and n >= 0 else None


class Control:
    """The control file's text split into its groups: the lines of group 1, of each group 2 to
    13 (as far as the file holds them whole) and the rest."""

    def __init__(self, lines, group1_fields):
        self.lines = lines
        self.fields = group1_fields
        values = {}
        for name, first, last, line, _kind, _w, _d in group1_fields:
            values[name] = _integer(lines[line][first - 1:last]) if line < len(lines) else 0
        # the groups' places: (first line, line count) of each group read whole
        self.places = {}
        at = 2
        for name, counted, per_line, width, names in GROUPS:
            n = _count(values, counted)
            if n is None:
                break
            count = max(1, -(-n // per_line))
            if at + count > len(lines):
                break
            taken = []
            for k in range(n):
                text = lines[at + k // per_line][(k % per_line) * width:(k % per_line + 1) * width]
                taken.append(text.rstrip() if names else _integer(text))
            values[name] = taken
            self.places[name] = (at, count)
            at += count
        self.end = at  # the first line after the groups read
        self.values = values

    def text_lines(self, now):
        """The file's lines with the values `now` (a dict like self.values): each changed value
        in its field's columns, a group whose length changed laid out anew; ValueError naming
        the value or group that cannot be written."""
        from . import _field_text, _same
        lines = list(self.lines)
        for name in self.values:
            if name not in now:
                raise ValueError("control: %r is gone (change the values, keep the names)" % name)
        for name, first, last, line, kind, w, d in self.fields:
            if _same(now[name], self.values[name]):
                continue
            field = _field_text(now[name], kind, w, d, "control value %s (line %d)" % (name, line + 1))
            while len(lines) <= line:
                lines.append("")
            lines[line] = _put(lines[line], first, last, field)
        blocks = [lines[:2]]
        for name, counted, per_line, width, names in GROUPS:
            if name not in self.places:
                if name in now and list(now[name]) != list(self.values.get(name, [])):
                    raise ValueError("control: %s cannot be changed: the file does not hold its group whole" % name)
                continue
            first, count = self.places[name]
            group = lines[first:first + count]
            want = _count(now, counted)
            values = list(now[name])
            if want is not None and len(values) != want:
                raise ValueError("control: %s holds %d values, %s asks for %d (make the group as long as its count)"
                                 % (name, len(values), counted if isinstance(counted, str) else "the file", want))
            kind = "A" if names else "I"
            where = lambda k: "control %s[%d]" % (name, k)  # noqa: E731
            if len(values) != len(self.values[name]):  # laid out anew
                group = []
                for at in range(0, max(len(values), 1), per_line):
                    group.append("".join(_field_text(v, kind, width, 0, where(at + j))
                                         for j, v in enumerate(values[at:at + per_line])))
            else:
                for k, (v, was) in enumerate(zip(values, self.values[name])):
                    if not _same(v, was):
                        row = k // per_line
                        group[row] = _put(group[row], (k % per_line) * width + 1, (k % per_line + 1) * width,
                                          _field_text(v, kind, width, 0, where(k)))
            blocks.append(group)
        blocks.append(lines[self.end:])
        return [line for block in blocks for line in block]


def _put(line, first, last, text):
    """`line` with columns first..last holding `text` (a CR before the line end kept)."""
    cr = line.endswith("\r")
    body = (line[:-1] if cr else line).ljust(last)
    return body[:first - 1] + text + body[last:] + ("\r" if cr else "")


def copied(values):
    """A deep copy of the control's values (so that edits of the lists show as changes)."""
    return copy.deepcopy(values)
