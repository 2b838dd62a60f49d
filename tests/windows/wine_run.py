#!/usr/bin/env python3
"""Runs a Windows program of the cross build under Wine, as a Linux program would be run.

    wine_run.py [--lf] WINEPREFIX EXE [ARG]...

Wine is started in the build's own prefix, says nothing of itself and asks for nothing
(WINEDEBUG=-all, no Mono or Gecko installer). Standard input, output and error pass through.
With --lf the run is seen as the Linux build's: its standard output and error and every file
it creates or changes in the working folder must end each line with CR LF, and get LF instead; a line
ending in LF alone is said on standard error and the status is 3, so that the run cannot pass.
"""
import fcntl
import os
import shutil
import subprocess
import sys


def wine_env(prefix):
    return dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")


def start_server(prefix):
    """A Wine server for the prefix that outlives this run by a minute, and the prefix booted,
    both started here with no standard streams. Otherwise the first program started would
    start them, and they would hold its output open (a test runner would wait on it forever)."""
    server = shutil.which("wineserver")
    if not server:
        return
    os.makedirs(os.path.dirname(os.path.abspath(prefix)), exist_ok=True)
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                 env=wine_env(prefix), start_new_session=True)
    with open(os.path.abspath(prefix) + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)  # one run starts them, the others wait for it
        if subprocess.run([server, "-p", "60"], **quiet).returncode == 0:  # 2: running already
            subprocess.run([shutil.which("wineboot") or "wineboot"], **quiet)


def to_lf(data, what, bad):
    if data.count(b"\n") != data.count(b"\r\n"):
        bad.append(what)
        return data
    return data.replace(b"\r\n", b"\n")


def main():
    args = sys.argv[1:]
    lf = bool(args) and args[0] == "--lf"
    if lf:
        args = args[1:]
    if len(args) < 2:
        sys.exit(__doc__)
    prefix, exe, rest = args[0], args[1], args[2:]
    wine = shutil.which("wine") or shutil.which("wine64")
    if not wine:
        sys.exit("wine_run.py: wine is not installed (Debian: apt-get install wine64)")
    cmd = [wine, exe] + rest
    start_server(prefix)
    if not lf:
        os.execve(wine, cmd, wine_env(prefix))
    before = {}
    for f in os.listdir("."):
        if os.path.isfile(f):
            before[f] = open(f, "rb").read()
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=wine_env(prefix))
    bad = []
    out = to_lf(p.stdout, "standard output", bad)
    err = to_lf(p.stderr, "standard error", bad)
    for f in os.listdir("."):
        if not os.path.isfile(f):
            continue
        data = open(f, "rb").read()
        if before.get(f) != data:
            open(f, "wb").write(to_lf(data, f, bad))
    sys.stdout.buffer.write(out)
    sys.stdout.flush()
    sys.stderr.buffer.write(err)
    sys.stderr.flush()
    if bad:
        print(f"wine_run.py: lines ending in LF alone in {', '.join(bad)}", file=sys.stderr)
        sys.exit(3)
    sys.exit(p.returncode)


main()
