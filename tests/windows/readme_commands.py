#!/usr/bin/env python3
"""Every command of the Windows release's README.txt, run as written under Wine.

    readme_commands.py RELEASE

RELEASE is the unpacked release folder (water-district-17-windows). It is copied to C:\\WD17 of
the Wine prefix ($WINEPREFIX), and C:\\Accounts is made anew; then each command line of the
README (two blanks, a folder, ">", the command: as the console shows it) runs in its folder
with Wine's cmd, in the README's order, and must end with exit status 0. A command followed by
a console transcript (lines indented further) is answered with what the transcript types
after each "Y/N:" and an Enter at PRESS ENTER, and the program's console must show the
transcript's lines in that order. Then run.cmd's other ends: run again in the folder it ran
in (the check refuses the earlier run's outputs; nothing changes), and without answers.
"""
import os
import re
import shutil
import subprocess
import sys

PROMPT = re.compile(r"^  ([A-Z]:\\[^>]*)>(.*\S)\s*$")


def commands(readme):
    """[(folder, command, transcript lines)] in the README's order."""
    lines = readme.replace("\r\n", "\n").split("\n")
    out = []
    for i, line in enumerate(lines):
        m = PROMPT.match(line)
        if not m:
            continue
        transcript = []
        for t in lines[i + 1:]:
            if not t.strip() or PROMPT.match(t) or not t.startswith("   "):
                break
            transcript.append(t.strip())
        out.append((m.group(1), m.group(2), transcript))
    return out


def answers_of(transcript):
    typed = []
    for t in transcript:
        m = re.search(r"Y/N: (\S*)$", t)
        if m:
            typed.append(m.group(1))
        elif "PRESS ENTER TO CONTINUE" in t:
            typed.append("")
    return "".join(a + "\r\n" for a in typed)


def shown(transcript):
    """The transcript's lines as the program writes them: without the answers typed."""
    return [re.sub(r"(Y/N:) \S*$", r"\1", t) for t in transcript]


class Wine:
    def __init__(self):
        self.prefix = os.environ["WINEPREFIX"]
        self.drive_c = os.path.join(self.prefix, "drive_c")

    def run(self, folder, command, stdin=""):
        """The command in the folder, from a .cmd file of its own: (status, console)."""
        script = os.path.join(self.drive_c, "readme-step.cmd")
        with open(script, "w", newline="") as f:
            f.write(f"@echo off\r\ncd /d {folder}\r\nif errorlevel 1 exit /b 99\r\n{command}\r\nexit /b %errorlevel%\r\n")
        p = subprocess.run(["wine", "cmd", "/c", "C:\\readme-step.cmd"], input=stdin.encode(),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
        return p.returncode, p.stdout.decode("utf-8", "replace").replace("\r\n", "\n")

    def path(self, windows_path):
        assert windows_path.startswith("C:\\")
        return os.path.join(self.drive_c, *windows_path[3:].split("\\"))


def snapshot(folder):
    return {f: open(os.path.join(folder, f), "rb").read() for f in sorted(os.listdir(folder))
            if os.path.isfile(os.path.join(folder, f))}


def main():
    release = os.path.abspath(sys.argv[1])
    wine = Wine()
    for d in ("WD17", "Accounts"):
        shutil.rmtree(os.path.join(wine.drive_c, d), ignore_errors=True)
    # The release as it is unpacked: without a season its example script has run already.
    shutil.copytree(release, os.path.join(wine.drive_c, "WD17"),
                    ignore=lambda d, names: ["season"] if os.path.samefile(d, os.path.join(release, "example")) else [])
    readme = open(os.path.join(release, "README.txt"), "rb").read().decode()
    steps = commands(readme)
    problems = []
    for folder, command, transcript in steps:
        status, console = wine.run(folder, command, answers_of(transcript))
        if command == "run.cmd" and "FLOWACPC ended normally" not in console:
            status = status or -1
        if status != 0:
            problems.append(f"{folder}>{command}: exit status {status}\n{console}")
            break  # the steps after build on this one
        at = 0
        for want in shown(transcript):
            found = console.find(want, at)
            if found < 0:
                problems.append(f"{folder}>{command}: the console does not show {want!r} (in order)\n{console}")
                break
            at = found + len(want)
    ran = len(steps) if not problems else steps.index((folder, command, transcript)) + 1

    # What the steps made: the answers as section 2 and 4 mean them, run.cmd's run ended normally,
    # and the runs, the allocation and the archive's copy of run 2 as the example season's own
    # script made them (its last step).
    if not problems:
        accounts, season = wine.path("C:\\Accounts\\2025"), wine.path("C:\\WD17\\example\\season")
        want = {
            "run1/answers": b"Y\r\nY\r\nY\r\n\r\n",
            "run2/answers": b"N\r\n\r\n",
        }
        for f, text in want.items():
            got = open(os.path.join(accounts, f), "rb").read()
            if got != text:
                problems.append(f"C:\\Accounts\\2025\\{f} holds {got!r}, not {text!r}")
        same = [("run1", "current/run1"), ("run2", "current/run2"), ("run2-from-archive", "current/run2"),
                ("storal", "storal")]
        for mine, theirs in same:
            for f in ("FLOWAC.RPT", "FLOWAC.NAL", "FLOWAC.R03", "STORAL.RPT", "CARRYOUT", "FLOWAC.ALD"):
                a, b = os.path.join(accounts, mine, f), os.path.join(season, theirs, f)
                if os.path.exists(a) != os.path.exists(b) or (
                        os.path.exists(a) and open(a, "rb").read() != open(b, "rb").read()):
                    problems.append(f"{mine}/{f} is not the example season's {theirs}/{f}")
        checked = sum(os.path.exists(os.path.join(accounts, m, f)) for m, _ in same
                      for f in ("FLOWAC.RPT", "FLOWAC.NAL", "FLOWAC.R03", "STORAL.RPT", "CARRYOUT", "FLOWAC.ALD"))
        if checked < 12:
            problems.append(f"only {checked} of the runs' files were there to compare")

    # run.cmd's other ends, in the folder where the README ran it.
    ran_in = next((f for f, c, _ in steps if c == "run.cmd"), None)
    if not problems and ran_in is None:
        problems.append("README.txt never runs run.cmd")
    if not problems:
        before = snapshot(wine.path(ran_in))
        status, console = wine.run(ran_in, "run.cmd")
        if status != 1 or "The check found an error: FLOWACPC was not run, nothing was changed." not in console:
            problems.append(f"run.cmd again in {ran_in}: exit status {status}\n{console}")
        elif snapshot(wine.path(ran_in)) != before:
            problems.append(f"run.cmd again in {ran_in}: the folder changed")
        os.rename(os.path.join(wine.path(ran_in), "answers"), os.path.join(wine.path(ran_in), "answers.off"))
        status, console = wine.run(ran_in, "run.cmd")
        if status != 1 or 'There is no file "answers"' not in console:
            problems.append(f"run.cmd without answers: exit status {status}\n{console}")
        os.rename(os.path.join(wine.path(ran_in), "answers.off"), os.path.join(wine.path(ran_in), "answers"))

    for p in problems:
        print("  " + p)
    print(f"README.txt: {ran} of {len(steps)} commands run as written under Wine, run.cmd's refusals "
          f"{'checked' if not problems else 'not all as they should be'}; {len(problems)} problems")
    sys.exit(1 if problems else 0)


main()
