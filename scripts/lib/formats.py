"""The record layouts of the programs' files, as the definitions in formats/ give them (listed by
the program formats-print), for the Python tools that write or edit those files.

    import formats
    dpl = formats.record("FLOWAC.DPL", "diversion")
    dpl.line(13190100, 1, 0, formats.text("ALDER CANAL", 16))   # '  13190100         1  0  ALDER CANAL     \\n'
    dpl.columns("divReach")                                    # (11, 20)
    dpl.field("divReach", 9)                                   # '         9', the text of those columns

formats-print is the one from the environment variable FORMATS_PRINT, else the newest one built
in a build*/ folder of this repository (cmake --build build --target formats-print).

A layout is written as the programs write it: numbers right-justified in their fields, asterisks
when a value does not fit, Fw.d rounded to d decimals (a point after a whole number of F w.0),
a text right-justified in its field (text() pads a name as the files hold it) and one text
filling a run of A fields (4A4); values that outlast the layout start a new line at its last
group, and output stops at the first field no value is left for. Two additions for the
hand-typed records of test inputs: a whole number (int) given to an F field is written without
its point, Decimals(value, d) with d decimals of its own, and None leaves a field blank.
"""
import collections
import csv
import glob
import io
import os
import subprocess

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class LayoutError(ValueError):
    pass


class Item:
    """One edit descriptor: kind I, F, A, X, T (literal text) or / with its repeat count."""

    def __init__(self, kind, repeat=1, w=0, d=0, text="", group=False):
        self.kind, self.repeat, self.w, self.d, self.text, self.group = kind, repeat, w, d, text, group


def _parse(source):
    items, pos = [], 0
    s = source

    def blanks():
        nonlocal pos
        while pos < len(s) and s[pos] in " \t":
            pos += 1

    def number():
        nonlocal pos
        start = pos
        while pos < len(s) and s[pos].isdigit():
            pos += 1
        return int(s[start:pos]) if pos > start else None

    def parse_list(depth):
        nonlocal pos
        while True:
            blanks()
            if pos >= len(s) or s[pos] in ")$":
                return
            if s[pos] == ",":
                pos += 1
                continue
            if s[pos] == "/":
                pos += 1
                items.append(Item("/"))
                continue
            if s[pos] in "'\"":
                q, pos, text = s[pos], pos + 1, ""
                while True:
                    if pos >= len(s):
                        raise LayoutError("unterminated text in layout %r" % source)
                    if s[pos] == q:
                        if pos + 1 < len(s) and s[pos + 1] == q:
                            text, pos = text + q, pos + 2
                            continue
                        pos += 1
                        break
                    text, pos = text + s[pos], pos + 1
                items.append(Item("T", 1, len(text), text=text))
                continue
            k = number()
            blanks()
            if pos < len(s) and s[pos] == "(":
                pos += 1
                first = len(items)
                parse_list(depth + 1)
                if pos >= len(s) or s[pos] != ")":
                    raise LayoutError("unclosed group in layout %r" % source)
                pos += 1
                body = items[first:]
                del items[first:]
                for _ in range(k or 1):
                    items.extend(Item(i.kind, i.repeat, i.w, i.d, i.text) for i in body)
                if depth == 0 and len(items) > first:
                    for i in items:
                        i.group = False
                    items[first].group = True
                continue
            if pos >= len(s):
                raise LayoutError("layout %r ends after a count" % source)
            c = s[pos].upper()
            pos += 1
            if c == "X":
                items.append(Item("X", 1, k or 1))
            elif c in "IA":
                w = number()
                if not w:
                    raise LayoutError("%s without a width in layout %r" % (c, source))
                items.append(Item(c, k or 1, w))
            elif c == "F":
                w = number()
                if not w or pos >= len(s) or s[pos] != ".":
                    raise LayoutError("F without w.d in layout %r" % source)
                pos += 1
                d = number()
                if d is None:
                    raise LayoutError("F without decimals in layout %r" % source)
                items.append(Item("F", k or 1, w, d))
            else:
                raise LayoutError("unexpected %r in layout %r" % (c, source))

    parse_list(0)
    blanks()
    open_end = pos < len(s) and s[pos] == "$"
    if open_end:
        pos += 1
        blanks()
    if pos != len(s):
        raise LayoutError("unexpected character in layout %r" % source)
    return items, open_end


def _stars(w):
    return "*" * w


def _write_i(w, v):
    t = "%d" % v
    return t.rjust(w) if len(t) <= w else _stars(w)


class Decimals:
    """A value written with decimals of its own into an F field (-0.20 in an F7.0 field, as a
    hand-typed record holds it; the point read in the text decides its decimals)."""

    def __init__(self, value, d):
        self.value, self.d = value, d


def _write_f(w, d, v):
    if isinstance(v, Decimals):
        v, d = v.value, v.d
    elif isinstance(v, int) and not isinstance(v, bool):
        return _write_i(w, v)
    t = "%.*f" % (d, v)
    if d == 0:
        t += "."
    if len(t) > w and d > 0:
        t = t.replace("0.", ".", 1) if t.startswith(("0.", "-0.")) else t
    return t.rjust(w) if len(t) <= w else _stars(w)


def _write_a(w, v):
    return v[:w] if len(v) >= w else v.rjust(w)


class Layout:
    """A record layout in the files' notation (I8,A1,I7,9F7.0), with the names of its values
    when its definition gives them."""

    def __init__(self, source, names=(), file="", record=""):
        self.source, self.file, self.record = source, file, record
        self.items, self.open_end = _parse(source)
        self.names = list(names)
        self.restart = next((k for k, i in enumerate(self.items) if i.group), 0)

    def fields(self):
        """(kind, w, d, first column, line) of every value field, repeats counted; the line is
        0 for the first line of the record."""
        out, col, line = [], 1, 0
        for i in self.items:
            if i.kind in "IFA":
                for _ in range(i.repeat):
                    out.append((i.kind, i.w, i.d, col, line))
                    col += i.w
            elif i.kind == "/":
                col, line = 1, line + 1
            else:
                col += i.w
        return out

    def _value_field(self, name_or_index):
        """The first field of a value (a run of A fields is one value), by name or 0-based index."""
        k = self.names.index(name_or_index) if isinstance(name_or_index, str) else name_or_index
        fields, value, at = self.fields(), 0, 0
        while at < len(fields):
            run = self._a_run(at)
            if value == k:
                return fields[at], run
            value, at = value + 1, at + run
        raise LayoutError("%s has no value %r" % (self.source, name_or_index))

    def _a_run(self, field_index):
        """Fields of the value that starts at this field: the rest of its run of A fields, else 1."""
        n = 0
        for i in self.items:
            if i.kind in "IFA":
                if field_index < n + i.repeat:
                    return n + i.repeat - field_index if i.kind == "A" else 1
                n += i.repeat
        return 1

    def value(self, name_or_index, line):
        """The text of one value in a line (its columns, the line padded with blanks)."""
        first, last = self.columns(name_or_index)
        return line[first - 1:last].ljust(last - first + 1)

    def columns(self, name_or_index):
        """First and last column (1-based) of a value, by name or 0-based value index."""
        (kind, w, d, first, line), run = self._value_field(name_or_index)
        return first, first + w * run - 1

    def line_of(self, name_or_index):
        """The line of the record (0 for the first) that holds a value."""
        return self._value_field(name_or_index)[0][4]

    def field(self, name_or_index, value):
        """The text of one value as this layout writes it into its columns."""
        (kind, w, d, first, line), run = self._value_field(name_or_index)
        if value is None:
            return " " * (w * run)
        if kind == "I":
            return _write_i(w, value)
        if kind == "F":
            return _write_f(w, d, value)
        return _write_a(w * run, value)

    def line(self, *values, **named):
        """The record of `values` (or of values given by name, in the order of the names) as the
        file holds it, each line ending in a line end (none after a trailing $)."""
        if named:
            if values:
                raise LayoutError("values both by position and by name")
            last = max(self.names.index(n) for n in named)
            values = [named.get(n) for n in self.names[:last + 1]]
        values = list(values)
        out, at, k = "", 0, 0
        items = self.items
        while True:
            if k == len(items):
                if at >= len(values):
                    break
                out += "\n"
                k = self.restart
                continue
            i = items[k]
            if i.kind == "/":
                out += "\n"
            elif i.kind == "X":
                out += " " * i.w
            elif i.kind == "T":
                out += i.text
            elif i.kind == "A":
                if at >= len(values):
                    break
                v = values[at]
                at += 1
                out += " " * (i.w * i.repeat) if v is None else _write_a(i.w * i.repeat, v)
            else:
                n = 0
                while n < i.repeat:
                    if at >= len(values):
                        break
                    v = values[at]
                    at += 1
                    n += 1
                    out += " " * i.w if v is None else _write_i(i.w, v) if i.kind == "I" else _write_f(i.w, i.d, v)
                if n < i.repeat:
                    break
            k += 1
        return out if self.open_end else out + "\n"

    def __repr__(self):
        return "Layout(%r)" % self.source


def text(name, w):
    """A name as a text field of w columns holds it: left-justified, padded with blanks, cut to w."""
    return name[:w].ljust(w)


def _formats_print():
    exe = os.environ.get("FORMATS_PRINT")
    if exe:
        return exe
    found = [f for pattern in (("build*",), ("build", "*")) for f in
             glob.glob(os.path.join(TOP, *pattern, "tools", "formats-print", "formats-print"))]
    if not found:
        raise RuntimeError("formats.py: no formats-print found: build it (cmake --build build --target "
                           "formats-print) or name it in FORMATS_PRINT")
    return max(found, key=os.path.getmtime)


_definitions = None


def definitions():
    """Every layout by (file, record), as formats-print lists them."""
    global _definitions
    if _definitions is None:
        out = subprocess.run([_formats_print()], check=True, capture_output=True, text=True).stdout
        _definitions = {}
        for row in csv.DictReader(io.StringIO(out)):
            _definitions[(row["file"], row["record"])] = Layout(row["layout"], row["fields"].split(),
                                                                row["file"], row["record"])
    return _definitions


def record(file, name):
    """The layout of one record of a file: record("FLOWAC.RTS", "right")."""
    try:
        return definitions()[(file, name)]
    except KeyError:
        raise LayoutError("no layout of %s %r in formats/" % (file, name)) from None


_input_files = None


def flow_input_files():
    """The input files of a flow-accounting run, in the order the program opens them
    (formats-print --input-files)."""
    global _input_files
    if _input_files is None:
        out = subprocess.run([_formats_print(), "--input-files"], check=True, capture_output=True, text=True).stdout
        _input_files = out.split()
    return list(_input_files)


FlowInputs = collections.namedtuple("FlowInputs", "ind1 dpl rts hsf hsd hsr")


def flow_inputs():
    """The layouts the test inputs of the flow-accounting program are written in, as
    FlowInputs(ind1, dpl, rts, hsf, hsd, hsr): the first group of the control file and the
    record of the diversion list, of the rights file and of the three history files (flows,
    diversions, reservoirs)."""
    return FlowInputs(record("FLOWAC.IND", "group 1"), record("FLOWAC.DPL", "diversion"),
                      record("FLOWAC.RTS", "right"), record("FLOWAC.HSF", "flow"),
                      record("FLOWAC.HSD", "diversion"), record("FLOWAC.HSR", "reservoir"))


def int_group(values, layout=None):
    """A group of integers of the control file, laid out by its layout (a group of none is one
    empty line)."""
    layout = layout or record("FLOWAC.IND", "groups 2-11")
    return layout.line(*values) if values else "\n"


def name_group(names, layout):
    """A group of names of the control file (one text per line, for its run of A fields)."""
    if not names:
        return "\n"
    (kind, w, d, first, line), per_line = layout._value_field(0)
    out = ""
    for at in range(0, len(names), per_line):
        chunk = names[at:at + per_line]
        out += "".join(text(n, w) for n in chunk) + "\n"
    return out
