"""flowac-sweep on a Dask cluster: a scheduler and two workers started here on 127.0.0.1 give the
same sweep.nc values as local workers, also when one worker is killed midway (its scenarios run
again on the other)."""
import os
import signal
import socket
import subprocess
import sys
import time

import pytest

pytest.importorskip("distributed")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sweeptest  # noqa: E402
from sweeptest import BIN  # noqa: E402

import flowac  # noqa: E402

MANIFEST = """\
base = "base"

[[scenario]]
name = "dry-year"
flows = 0.6
remove_rights = [12]

[[scenario]]
name = "out-of-order"
rights.100.year = 1700

[[scenario]]
name = "one-right"
rights.40.rightAmount = 25.5
reservoir_contents = 0.7

[sample]
count = 21
seed = 5
flows = [0.5, 1.2]
diversions = [0.8, 1.2]
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(condition, seconds, what):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


@pytest.fixture
def cluster(tmp_path):
    """A scheduler and two single-threaded workers on 127.0.0.1, each in its own process group;
    all ended after the test."""
    port = free_port()
    address = "tcp://127.0.0.1:%d" % port
    env = dict(os.environ, PYTHONPATH=os.path.join(BIN, "python"))
    logs = open(str(tmp_path / "cluster.log"), "w")
    started = [subprocess.Popen(["dask-scheduler", "--host", "127.0.0.1", "--port", str(port), "--no-dashboard"],
                                env=env, stdout=logs, stderr=logs, start_new_session=True, cwd=str(tmp_path))]
    try:
        for k in range(2):
            started.append(subprocess.Popen(
                ["dask-worker", address, "--nthreads", "1", "--nworkers", "1", "--no-dashboard", "--host", "127.0.0.1",
                 "--name", "worker-%d" % k, "--local-directory", str(tmp_path / ("worker-%d" % k))],
                env=env, stdout=logs, stderr=logs, start_new_session=True, cwd=str(tmp_path)))
        from distributed import Client
        with Client(address, timeout=30) as client:
            wait_for(lambda: len(client.scheduler_info()["workers"]) == 2, 60, "two workers")
        yield address, started
    finally:
        for p in reversed(started):
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
        for p in started:
            try:
                p.wait(timeout=15)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        logs.close()


def test_a_dask_sweep_gives_the_local_sweeps_values_also_with_a_worker_killed(cluster, tmp_path):
    address, started = cluster
    sweeptest.example_season(str(tmp_path / "base"))
    manifest = tmp_path / "m.toml"
    manifest.write_text(MANIFEST)
    daily = ["divCfs", "reachNaturalFlow"]
    local = flowac.sweep(str(manifest), str(tmp_path / "local"), workers=2, daily=daily, progress=None)
    # the whole sweep on the cluster
    whole = flowac.sweep(str(manifest), str(tmp_path / "dask"), scheduler=address, daily=daily, progress=None)
    assert sweeptest.same_values(local, whole)
    # again, one worker killed (with its nanny) once the first results are in
    out = str(tmp_path / "killed")
    code = ("import sys, flowac; flowac.sweep(sys.argv[1], sys.argv[2], scheduler=sys.argv[3], daily=%r, "
            "piece_size=1, piece_seconds=0)" % daily)
    p = subprocess.Popen([sys.executable, "-c", code, str(manifest), out, address], stderr=subprocess.PIPE,
                         start_new_session=True)
    try:
        pieces = os.path.join(out, "pieces")
        wait_for(lambda: os.path.isdir(pieces) and any(n.endswith(".npz") for n in os.listdir(pieces)), 120,
                 "the first results")
        os.killpg(started[1].pid, signal.SIGKILL)
        started[1].wait()
        assert not os.path.exists(os.path.join(out, "sweep.nc")), "the sweep ended before a worker was killed"
        _, err = p.communicate(timeout=240)
        assert p.returncode == 0, err.decode()
    finally:
        if p.poll() is None:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
    assert sweeptest.same_values(local, os.path.join(out, "sweep.nc"))
