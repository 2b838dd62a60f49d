"""A sweep's manifest: the TOML file read, every scenario checked against the base season before
any run, the sample drawn. An error names the manifest's line (FILE:LINE: error: ...)."""
import hashlib
import json
import math
import os
import re
import tomllib

import numpy as np

from . import Season, INPUT_FILES

# The factors a scenario or a sample may set, besides the rights' fields.
FACTORS = ("flows", "diversions", "reservoir_contents")
SCENARIO_KEYS = ("name", "flows", "flows_by_gauge", "diversions", "rights", "remove_rights", "reservoir_contents")
SAMPLE_KEYS = ("count", "seed", "method", "flows", "flows_by_gauge", "diversions", "rights", "reservoir_contents")
TOP_KEYS = ("base", "answers", "legacy", "scenario", "sample")
# A value of 9000000 or more in a daily file marks a missing reading (the readers repeat the day
# before): a factor leaves it as it is.
MISSING = 9000000.0
NAME = re.compile(r"[A-Za-z0-9][A-Za-z0-9._+-]*\Z")


class ManifestError(Exception):
    """A manifest that cannot be swept: str() is FILE:LINE: error: MESSAGE."""


class _Lines:
    """Finds the line of a key in the manifest's text (tomllib keeps none): the table's header
    (the k-th [[scenario]], [sample]), then the key within it, then a key within that value."""

    def __init__(self, path, text):
        self.path, self.lines = path, text.split("\n")
        self.headers = []  # (line index, header path as text)
        for k, line in enumerate(self.lines):
            m = re.match(r"\s*\[\[?\s*([^\]]+?)\s*\]\]?", line)
            if m and not re.match(r"\s*\w[\w.\"' -]*=", line):
                self.headers.append((k, m.group(1).replace('"', "").replace("'", "").replace(" ", "")))

    def _table(self, table, nth):
        """The lines of a table: from its header to the next header of another table (its own
        sub-tables included)."""
        if table is None:
            end = self.headers[0][0] if self.headers else len(self.lines)
            return 0, end
        found = [k for k, h in self.headers if h == table]
        if nth >= len(found):
            return 0, len(self.lines)
        start = found[nth]
        end = len(self.lines)
        for k, h in self.headers:
            if k > start and not h.startswith(table + "."):
                end = k
                break
        return start, end

    def line(self, table=None, nth=0, keys=()):
        """1-based line of keys[-1] (each key looked for after the one before) in the nth table
        `table`; the table's header line where a key is not found."""
        start, end = self._table(table, nth)
        at, col = start, 0
        for key in keys:
            pattern = re.compile(r"(^|[\s{,.\[])[\"']?%s[\"']?\s*(=|\]|\.)" % re.escape(str(key)))
            for k in range(at, end):
                text = self.lines[k].split("#", 1)[0]
                m = pattern.search(text, col if k == at else 0)
                if m:
                    at, col = k, m.end()
                    break
        return at + 1

    def error(self, message, table=None, nth=0, keys=()):
        return ManifestError("%s:%d: error: %s" % (self.path, self.line(table, nth, keys), message))


def _sha(data):
    return hashlib.sha256(data).hexdigest()


def _number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def fit(value, kind, w, d):
    """The value as a field of layout kind (I or F), width w, would hold it: a whole number for
    I; for F the value with the most decimals whose text fits in w columns (what the file holds,
    read back); None where even its whole part does not fit."""
    if kind == "I":
        v = int(round(value))
        return v if len(str(v)) <= w else None
    if not math.isfinite(value):
        return None
    for k in range(min(w - 1, 9), -1, -1):
        t = np.format_float_positional(round(value, k), trim="-")
        if len(t.rstrip(".")) <= w:
            return float(t)
    return None


class Manifest:
    """The manifest read and checked: .base (the folder), .answers, .legacy, .scenarios (a list
    of dicts: name, flows, flows_by_gauge {gauge: factor}, diversions, rights {line: {field:
    value}}, remove_rights [lines], reservoir_contents, sampled {parameter: value}), .sample
    (the [sample] table as given, or None), .parameters (the names of the sampled parameters),
    .text (the manifest as read) and .base_hashes {file: SHA-256}."""

    def __init__(self, path):
        self.path = os.fspath(path)
        try:
            with open(self.path, "rb") as f:
                raw = f.read()
        except OSError as e:
            raise ManifestError("%s: error: %s" % (self.path, e.strerror))
        self.text = raw.decode("utf-8", errors="replace")
        self._lines = _Lines(self.path, self.text)
        try:
            data = tomllib.loads(raw.decode("utf-8"))
        except UnicodeDecodeError as e:
            raise ManifestError("%s:1: error: not UTF-8 text (%s)" % (self.path, e.reason))
        except tomllib.TOMLDecodeError as e:
            m = re.search(r"\(at line (\d+), column (\d+)\)", str(e))
            lines = self.text.rstrip("\n").count("\n") + 1
            where = "%s:%s:%s" % ((self.path, m.group(1), m.group(2)) if m else (self.path, lines, 1))
            raise ManifestError("%s: error: %s" % (where, re.sub(r"\s*\(at (line|end).*\)", "", str(e))))
        self.data = data
        for key in data:
            if key not in TOP_KEYS:
                raise self._lines.error("%r is not a key of a manifest (%s)" % (key, ", ".join(TOP_KEYS)),
                                        keys=[key])
        if "base" not in data or not isinstance(data["base"], str):
            raise self._lines.error("base (the working folder of the base season, a string) is missing",
                                    keys=["base"])
        self.base = os.path.join(os.path.dirname(os.path.abspath(self.path)), data["base"])
        answers = data.get("answers", ["Y", "Y", "Y"])
        if not isinstance(answers, list) or not all(isinstance(a, str) for a in answers):
            raise self._lines.error("answers: a list of the console lines, as strings", keys=["answers"])
        self.answers = answers
        self.legacy = data.get("legacy", False)
        if not isinstance(self.legacy, bool):
            raise self._lines.error("legacy: true or false", keys=["legacy"])
        self.base_hashes = {}
        for name in INPUT_FILES:
            p = os.path.join(self.base, name)
            if not os.path.isfile(p):
                raise self._lines.error("base %s: %s is missing" % (data["base"], name), keys=["base"])
            with open(p, "rb") as f:
                self.base_hashes[name] = _sha(f.read())
        self.season = Season.read(self.base, legacy=self.legacy)
        self._fields = {f[0]: f for f in _rights_fields()}
        self.scenarios = []
        scenarios = data.get("scenario", [])
        if not isinstance(scenarios, list):
            raise self._lines.error("scenario: [[scenario]] tables", keys=["scenario"])
        for k, s in enumerate(scenarios):
            self.scenarios.append(self._scenario(s, k))
        self.sample, self.parameters = data.get("sample"), []
        if self.sample is not None:
            self.scenarios += self._sampled(self.sample)
        if not self.scenarios:
            raise self._lines.error("no scenario: give [[scenario]] tables or a [sample]")
        seen = {}
        for s in self.scenarios:
            if s["name"] in seen:
                raise self._lines.error("scenario name %r is given twice" % s["name"], "scenario", s["_nth"],
                                        ["name"])
            seen[s["name"]] = True

    # ---- explicit scenarios ----

    def _scenario(self, s, nth):
        err = lambda message, *keys: self._lines.error(message, "scenario", nth, keys)  # noqa: E731
        for key in s:
            if key not in SCENARIO_KEYS:
                raise err("%r is not a key of a scenario (%s)" % (key, ", ".join(SCENARIO_KEYS)), key)
        name = s.get("name")
        if not isinstance(name, str) or not NAME.match(name) or name.startswith("sample-"):
            raise err("a scenario needs a name of letters, digits and . _ + - (not beginning with "
                      "\"sample-\", the sampled scenarios' names): %r" % (name,), "name")
        out = {"name": name, "_nth": nth, "sampled": {}}
        for key in FACTORS:
            if key in s:
                out[key] = self._factor(s[key], err, key)
                self._holds(key, out[key], err, key)
        if "flows_by_gauge" in s:
            out["flows_by_gauge"] = self._gauges(s["flows_by_gauge"], err, lambda v, *k: self._factor(v, err, *k))
        if "rights" in s:
            out["rights"] = self._rights(s["rights"], err, self._value)
        if "remove_rights" in s:
            lines = s["remove_rights"]
            if not isinstance(lines, list) or not all(isinstance(n, int) and not isinstance(n, bool) for n in lines):
                raise err("remove_rights: a list of line numbers of FLOWAC.RTS", "remove_rights")
            for n in lines:
                self._right_line(n, err, "remove_rights")
            if len(set(lines)) != len(lines):
                raise err("remove_rights: a line is named twice", "remove_rights")
            out["remove_rights"] = sorted(lines)
        return out

    def _factor(self, v, err, *keys):
        if not _number(v) or not math.isfinite(v) or v < 0:
            raise err("%s: a factor is a number of 0 or more, not %r" % (".".join(map(str, keys)), v), *keys)
        return float(v)

    # the daily values a factor multiplies: table, column, file
    _SCALED = {"flows": ("flows", "flow", "FLOWAC.HSF"), "diversions": ("diversion_days", "diversion", "FLOWAC.HSD"),
               "reservoir_contents": ("reservoir_days", "content", "FLOWAC.HSR")}

    def _holds(self, key, factor, err, *keys):
        """The largest value a factor scales still fits in its field (else the line is named)."""
        table, column, file = self._SCALED[key]
        v = getattr(self.season, table)[column].to_numpy(dtype=np.float64)
        v = np.abs(v[np.isfinite(v) & (v < MISSING)])
        if not len(v):
            return
        field = [f for f in _fields_of(file) if f[0] == column][0]
        largest = float(v.max()) * factor
        if fit(largest, field[4], field[5], field[6]) is None or largest >= MISSING:
            raise err("%s: %r times %s's largest %s (%s) is %r, which does not fit in its field (%s%d.%d)"
                      % (".".join(map(str, keys)), factor, file, column, v.max(), largest, field[4], field[5],
                         field[6]), *keys)

    def _gauges(self, table, err, value):
        if not isinstance(table, dict):
            raise err("flows_by_gauge: a table of gauge numbers (of FLOWAC.HSF) to factors", "flows_by_gauge")
        gauges = set(int(g) for g in self.season.flows["gauge"].unique())
        out = {}
        for g, v in table.items():
            if not re.fullmatch(r"\d+", g) or int(g) not in gauges:
                raise err("flows_by_gauge: %s is not a gauge of FLOWAC.HSF (its gauges: %s)"
                          % (g, " ".join(str(x) for x in sorted(gauges))), "flows_by_gauge", g)
            out[int(g)] = value(v, "flows_by_gauge", g)
        return out

    def _right_line(self, n, err, *keys):
        count = len(self.season.rights)
        if not isinstance(n, int) or not 1 <= n <= count:
            raise err("%s: right %s is not a line of FLOWAC.RTS (it holds %d rights, lines 1-%d)"
                      % (".".join(map(str, keys)), n, count, count), *keys)
        return n

    def _rights(self, table, err, value):
        if not isinstance(table, dict):
            raise err("rights: a table of FLOWAC.RTS line numbers to tables of fields", "rights")
        out = {}
        for line, fields in table.items():
            if not re.fullmatch(r"\d+", line):
                raise err("rights: %r is not a line number of FLOWAC.RTS" % line, "rights", line)
            n = self._right_line(int(line), err, "rights", line)
            if not isinstance(fields, dict) or not fields:
                raise err("rights.%s: a table of the record's fields to set" % line, "rights", line)
            out[n] = {}
            for field, v in fields.items():
                if field not in self._fields or field == "unused":
                    raise err("rights.%s: FLOWAC.RTS has no field %r (its fields: %s)"
                              % (line, field, ", ".join(f for f in self._fields if f != "unused")),
                              "rights", line, field)
                out[n][field] = value(v, self._fields[field], n, err, "rights", line, field)
        return out

    def _value(self, v, field, n, err, *keys):
        """An explicit value of a right's field: one its field holds as given."""
        name, first, last, _l, kind, w, d = field
        where = ".".join(map(str, keys))
        if not _number(v) or (isinstance(v, float) and not math.isfinite(v)):
            raise err("%s: %r is not a number" % (where, v), *keys)
        if kind == "I" and float(v) != int(v):
            raise err("%s: %r is not a whole number (the field is I%d, columns %d-%d)" % (where, v, w, first, last),
                      *keys)
        held = fit(float(v), kind, w, d)
        if held is None or (kind == "F" and held != float(v) and abs(held - v) > 0.5 * 10.0 ** -(w - 2)):
            raise err("%s: %r does not fit in its field (%s%d%s, columns %d-%d of FLOWAC.RTS)"
                      % (where, v, kind, w, ".%d" % d if kind == "F" else "", first, last), *keys)
        self._writes(n, name, held, err, *keys)
        return held

    def _writes(self, n, name, value, err, *keys):
        """The package writes `value` into right n's field (else the error names the line)."""
        probe = Season.__new__(Season)
        probe.__dict__.update(self.season.__dict__)
        probe.rights = self.season.rights.copy()
        if isinstance(value, float) and probe.rights[name].dtype.kind == "i":
            probe.rights[name] = probe.rights[name].astype(np.float64)
        probe.rights.loc[n - 1, name] = value
        try:
            probe.texts()
        except ValueError as e:
            raise err("%s: %s" % (".".join(map(str, keys)), e), *keys)

    # ---- the sample ----

    def _sampled(self, sample):
        err = lambda message, *keys: self._lines.error(message, "sample", 0, keys)  # noqa: E731
        if not isinstance(sample, dict):
            raise err("sample: a table")
        for key in sample:
            if key not in SAMPLE_KEYS:
                raise err("%r is not a key of [sample] (%s)" % (key, ", ".join(SAMPLE_KEYS)), key)
        count, seed, method = sample.get("count"), sample.get("seed", 0), sample.get("method", "lhs")
        if not isinstance(count, int) or isinstance(count, bool) or count < 1:
            raise err("sample: count, the number of sampled scenarios, a whole number of 1 or more", "count")
        if not isinstance(seed, int) or isinstance(seed, bool) or seed < 0:
            raise err("sample: seed, a whole number of 0 or more", "seed")
        if method not in ("lhs", "sobol"):
            raise err("sample: method is \"lhs\" or \"sobol\", not %r" % (method,), "method")
        # the parameters, each a range [low, high], in the order of the manifest
        params = []  # (name, low, high, apply) where apply(scenario, value)
        for key in sample:
            if key in FACTORS:
                lo, hi = self._range(sample[key], err, key)
                self._holds(key, hi, err, key)
                params.append((key, lo, hi, None, (key,)))
            elif key == "flows_by_gauge":
                ranges = self._gauges(sample[key], err, lambda v, *k: self._range(v, err, *k))
                for g, (lo, hi) in ranges.items():
                    params.append(("flows_by_gauge.%d" % g, lo, hi, None, ("flows_by_gauge", g)))
            elif key == "rights":
                def rng(v, field, n, err_, *keys):
                    lo, hi = self._range(v, err_, *keys, factor=False)
                    name, first, last, _l, kind, w, d = field
                    for end in (lo, hi):
                        held = fit(end, kind, w, d)
                        if held is None:
                            raise err_("%s: %r does not fit in its field (%s%d%s, columns %d-%d of FLOWAC.RTS)"
                                       % (".".join(map(str, keys)), end, kind, w, ".%d" % d if kind == "F" else "",
                                          first, last), *keys)
                        self._writes(n, name, held, err_, *keys)
                    return lo, hi
                ranges = self._rights(sample[key], err, rng)
                for n, fields in ranges.items():
                    for field, (lo, hi) in fields.items():
                        params.append(("rights.%d.%s" % (n, field), lo, hi, None, ("rights", n, field)))
        if not params:
            raise err("sample: no range to draw (give a range [low, high] for flows, diversions, "
                      "reservoir_contents, flows_by_gauge or rights)")
        self.parameters = [p[0] for p in params]
        draws = draw(method, count, seed, len(params))
        scenarios = []
        width = max(4, len(str(count)))
        for i in range(count):
            s = {"name": "sample-%0*d" % (width, i + 1), "_nth": 0, "sampled": {}}
            for (name, lo, hi, _a, path), u in zip(params, draws[i]):
                v = lo + (hi - lo) * float(u)
                if path[0] == "rights":
                    field = self._fields[path[2]]
                    v = fit(v, field[4], field[5], field[6])
                    s.setdefault("rights", {}).setdefault(path[1], {})[path[2]] = v
                elif path[0] == "flows_by_gauge":
                    s.setdefault("flows_by_gauge", {})[path[1]] = v
                else:
                    s[path[0]] = v
                s["sampled"][name] = v
            scenarios.append(s)
        return scenarios

    def _range(self, v, err, *keys, factor=True):
        where = ".".join(map(str, keys))
        if not (isinstance(v, list) and len(v) == 2 and all(_number(x) and math.isfinite(x) for x in v)):
            raise err("%s: a range is [low, high], two numbers, not %r" % (where, v), *keys)
        lo, hi = float(v[0]), float(v[1])
        if lo > hi:
            raise err("%s: the range's low %r is above its high %r" % (where, v[0], v[1]), *keys)
        if factor and lo < 0:
            raise err("%s: a factor is 0 or more, not %r" % (where, v[0]), *keys)
        return lo, hi

    def fingerprint(self):
        """What a resume must find unchanged: the manifest's text and the base inputs."""
        return _sha(json.dumps({"manifest": self.text, "base": self.base_hashes}, sort_keys=True).encode())


def draw(method, count, seed, dimensions):
    """count points in the unit cube of `dimensions` sides: Latin hypercube or scrambled Sobol'
    (scipy.stats.qmc), seeded."""
    from scipy.stats import qmc
    if method == "lhs":
        return qmc.LatinHypercube(d=dimensions, seed=seed).random(count)
    import warnings
    with warnings.catch_warnings():  # a count not a power of two: Sobol' says its balance suffers
        warnings.simplefilter("ignore")
        return qmc.Sobol(d=dimensions, scramble=True, seed=seed).random(count)


def _fields_of(file):
    from . import _definitions
    return [f for (name, _r), d in _definitions().items() if name == file for f in d["fields"]]


def _rights_fields():
    from . import _definitions  # the package's definitions of the files' records
    return _definitions()[("FLOWAC.RTS", "right")]["fields"]
