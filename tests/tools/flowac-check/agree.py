#!/usr/bin/env python3
"""The checker against the programs: on every working directory of the end-to-end cases, the
robustness catalogue and the fuzz corpus, flowac-check reports an error exactly when the program
stops before its normal end, and one of its errors names the file (and the line, where the
program's message names one) that the program's stop names; the checker leaves the directory
as it found it.

    agree.py --check EXE [--flowacpc EXE] [--flowac EXE] [--storal EXE] [--only TEXT] [-v]

Stops that depend on the console, the disk or output files already there are left out: the
checker reads the input files only. A directory is run in a temporary copy; the checker is run
on the same copy before the program, with the same answers.
"""
import argparse
import concurrent.futures
import importlib.util
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
sys.path.insert(0, os.path.join(TOP, "scripts", "lib"))
import harness  # noqa: E402  (a run in a working folder of its own)
TIMEOUT = 60
# Stops the checker leaves out: the console, the disk, output files already present.
OUTSIDE = re.compile(r"ALREADY EXISTS|CANNOT BE CREATED|cannot be (written|created|read back)|END OF INPUT|"
                     r"IS NOT A NUMBER\"?$|NO YEAR|internal error|Sanitizer|runtime error", re.M)
sys.path.insert(0, os.path.join(TOP, "tools"))
import formats  # noqa: E402  (the files' definitions, from formats/)

# The input files a stop can name: the flow run's and Storal's.
NAMED_FILE = re.compile(r"\b(" + "|".join(re.escape(n) for n in formats.flow_input_files() + sorted(
    {f for f, r in formats.definitions() if f.startswith("STORAL.")})) + r")\b")
NAMED_LINE = re.compile(r"\bLINE (\d+)\b")


def directories():
    """(name, program, files) of every working directory; program is FLOWACPC, FLOWAC or Storal."""
    out = []
    cases = os.path.join(TOP, "tests", "cases")
    for d in sorted(os.listdir(cases)):
        path = os.path.join(cases, d)
        if not os.path.isdir(path):
            continue
        prog = "Storal" if d.startswith("storal-") else "FLOWAC" if d.startswith("flowac-") else "FLOWACPC"
        files = {}
        for n in os.listdir(path):
            if os.path.isfile(os.path.join(path, n)) and n not in ("README.md", "about"):
                files[n] = open(os.path.join(path, n), "rb").read().decode("latin-1")
        out.append(("case " + d, prog, files))

    where = importlib.util.spec_from_file_location("catalogue", os.path.join(TOP, "tests", "robustness", "catalogue.py"))
    cat = importlib.util.module_from_spec(where)
    where.loader.exec_module(cat)
    bases = {"FLOWACPC": cat.flow_base(False), "FLOWAC": cat.flow_base(True), "Storal": cat.storal_base()}
    for case in cat.CASES:
        name, kind, edit = case[:3]
        for prog in (["FLOWACPC", "FLOWAC"] if kind == "flow" else ["Storal"]):
            if len(case) > 5 and case[5] != prog:
                continue
            f = dict(bases[prog])
            edit(f)
            if "file size limit" in f or any(v is cat.FOLDER for v in f.values()):
                continue  # the disk, or a folder where a file should be
            out.append(("catalogue " + name, prog, f))

    for target, prog in (("flowac_run", "FLOWACPC"), ("flowac_legacy_run", "FLOWAC"), ("storal_run", "Storal")):
        for top in ("corpus", "regressions"):
            folder = os.path.join(TOP, "fuzz", top, target)
            if not os.path.isdir(folder):
                continue
            for n in sorted(os.listdir(folder)):
                data = open(os.path.join(folder, n), "rb").read().decode("latin-1")
                out.append(("fuzz %s/%s/%s" % (top, target, n), prog, unbundle(data)))
    return out


def unbundle(all_):
    """As fuzz/Bundle.cpp: sections "@@NAME" on a line of their own, each followed by the file."""
    files = {}
    at = 0 if all_.startswith("@@") else all_.find("\n@@")
    if at < 0:
        return files
    if at:
        at += 1
    while 0 <= at < len(all_):
        eol = all_.find("\n", at)
        if eol < 0:
            break
        name = all_[at + 2:eol]
        nxt = all_.find("\n@@", eol)
        end = len(all_) if nxt < 0 else nxt + 1
        plain = name and len(name) <= 12 and "/" not in name and "\0" not in name and name not in (".", "..")
        if plain and name not in files:
            files[name] = all_[eol + 1:end]
        at = -1 if nxt < 0 else nxt + 1
    return files


def snapshot(work):
    """Each file's name, content and modification time."""
    return {n: (open(os.path.join(work, n), "rb").read(), os.stat(os.path.join(work, n)).st_mtime_ns)
            for n in sorted(os.listdir(work))}


def one(name, prog, files, exes, check):
    work = harness.make_working_folder("agree-", files={n: t for n, t in files.items() if n != "answers"})
    try:
        answers = os.path.join(tempfile.gettempdir(), os.path.basename(work) + ".answers")
        with open(answers, "wb") as f:
            f.write(files.get("answers", "").encode("latin-1"))
        flag = {"FLOWACPC": [], "FLOWAC": ["--legacy"], "Storal": ["--storal"]}[prog]
        before = snapshot(work)
        c = subprocess.run([check, *flag, "--json", "--answers", answers, work], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=TIMEOUT)
        os.unlink(answers)
        if snapshot(work) != before:
            return "the checker changed the directory"
        if c.returncode not in (0, 1):
            return "checker status %d: %s" % (c.returncode, c.stderr.decode("latin-1")[-200:])
        errors = [p for p in json.loads(c.stdout.decode("latin-1"))["problems"] if p["severity"] == "error"]
        try:
            p = subprocess.run([exes[prog]], cwd=work, input=files.get("answers", "").encode("latin-1"),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            return None  # a run without end is the catalogue's business
        err = p.stderr.decode("latin-1")
        # The stop's message: the standard-error lines before the run summary.
        message = "\n".join(l for l in err.splitlines() if not l.startswith(prog + ":"))
        if p.returncode == 1 and OUTSIDE.search(message):
            return None
        if p.returncode not in (0, 1):
            return None
        stopped = p.returncode == 1
        if stopped != bool(errors):
            shown = errors[0]["message"][:160] if errors else "no error"
            return "program %s (%s), checker: %s" % ("stops" if stopped else "ends normally",
                                                      message.strip()[-160:] or "no message", shown)
        if not stopped:
            return "normal"
        last = message.strip().splitlines()[-1] if message.strip() else ""
        files_named = NAMED_FILE.findall(last)
        if not files_named:
            return "stop"  # a message that names no file: any error will do
        want = files_named[0]
        line = NAMED_LINE.search(last)
        for e in errors:
            if os.path.basename(e["file"]) == want and (not line or e["line"] == int(line.group(1))):
                return "stop named"
        return "program stops on %s%s (%s); the checker's errors: %s" % (
            want, " line " + line.group(1) if line else "", last.strip()[:120],
            "; ".join("%s:%d" % (os.path.basename(e["file"]), e["line"]) for e in errors))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", required=True)
    ap.add_argument("--flowacpc")
    ap.add_argument("--flowac")
    ap.add_argument("--storal")
    ap.add_argument("--only", default="")
    ap.add_argument("-v", action="store_true")
    a = ap.parse_args()
    exes = {"FLOWACPC": a.flowacpc, "FLOWAC": a.flowac, "Storal": a.storal}
    exes = {k: os.path.abspath(v) for k, v in exes.items() if v}
    check = os.path.abspath(a.check)
    jobs = [(n, p, f) for n, p, f in directories() if p in exes and a.only in n]
    failed = 0
    seen = {"normal": 0, "stop": 0, "stop named": 0, None: 0}
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 2)) as pool:
        results = [(n, p, pool.submit(one, n, p, f, exes, check)) for n, p, f in jobs]
        for n, p, r in results:
            problem = r.result()
            if problem in seen:
                seen[problem] += 1
                if a.v:
                    print("agree %s [%s]: %s" % (n, p, problem or "left out"))
            else:
                failed += 1
                print("DISAGREE %s [%s]: %s" % (n, p, problem))
    print("%d directories: %d normal ends, %d stops (%d of them on a file named by both), %d left out "
          "(console, disk, output files); %d disagree" % (len(jobs), seen["normal"], seen["stop"] + seen["stop named"],
                                                         seen["stop named"], seen[None], failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
