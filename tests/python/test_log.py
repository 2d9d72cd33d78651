"""Device.log writes the file tz4870-cli log writes, ends as it ends, and
stops on Ctrl+C as the command stops on SIGINT."""

import os
import signal
import threading

import pytest
import tz4870
from conftest import run_cli, simulator


def log_both(tmp_path, sim_env, backend, config, cli_args, **kwargs):
    """The same run logged by the CLI and by Python, each from a fresh
    controller with the same seed, to the same path; the two files' bytes."""
    target = tmp_path / "run.adc"
    with sim_env(backend, config) as env:
        run_cli(["log", "-o", str(target), *cli_args], env)
    by_cli = target.read_bytes()
    target.unlink()
    with sim_env(backend, config):
        with tz4870.open(read_ahead=kwargs.pop("read_ahead", 1)) as dev:
            summary = dev.log(target, **kwargs)
    return by_cli, target.read_bytes(), summary


RUNS = [
    ("inproc", ["--points", "700", "--period", "0"], {"points": 700, "period_ms": 0}),
    ("pty", ["--points", "700", "--period", "0"], {"points": 700, "period_ms": 0}),
    ("pty", ["--points", "700", "--period", "0", "--read-ahead", "8"],
     {"points": 700, "period_ms": 0, "read_ahead": 8}),
    ("inproc", ["--time", "0:0:1", "--period", "20", "--ref", "2.5"],
     {"duration_s": 1, "period_ms": 20, "ref_voltage": 2.5}),
    ("inproc", ["--points", "0"], {"points": 0}),
]


@pytest.mark.parametrize("backend, cli_args, kwargs", RUNS)
def test_log_writes_the_clis_file(tmp_path, sim_env, backend, cli_args, kwargs):
    by_cli, by_python, summary = log_both(tmp_path, sim_env, backend, "part=TZ48016C-6;seed=3", cli_args, **kwargs)
    assert by_python == by_cli
    assert by_python.endswith(b"\r\nEND\r\n")
    assert summary["points"] == by_python.count(b"\r\n") - 6
    assert summary["message"] == "Logging complete."
    # The keys of `tz4870-cli log --json`, the spacing what an analysis needs.
    assert set(summary) == {"points", "seconds", "ms_per_point", "message"}
    if summary["points"] < 2:
        assert summary["ms_per_point"] is None and summary["seconds"] == 0
    else:
        assert summary["ms_per_point"] >= kwargs.get("period_ms", 100)
        assert summary["seconds"] == pytest.approx(summary["ms_per_point"] * (summary["points"] - 1) / 1000)


def test_log_refuses_an_existing_file_unless_forced(tmp_path, sim_env):
    target = tmp_path / "kept.adc"
    target.write_bytes(b"precious")
    with sim_env("inproc", "1"), tz4870.open() as dev:
        with pytest.raises(tz4870.FileError, match="exists; pass force=True") as raised:
            dev.log(target, points=5)
        assert raised.value.exit_code == 8 and target.read_bytes() == b"precious"
        assert dev.log(target, points=5, period_ms=0, force=True)["points"] == 5
    assert target.read_bytes().endswith(b"END\r\n")


@pytest.mark.parametrize("cli_args, kwargs, error", [
    # A header stating 0 V would read back as 4.096 V.
    (["--ref", "0"], {"ref_voltage": 0}, ValueError),
    (["--points", "12.5"], {"points": 12.5}, ValueError),
    (["--period", "0.5"], {"period_ms": 0.5}, ValueError),
    (["--period", "'1'"], {"period_ms": "1"}, TypeError),
    (["--time", "0:0:1", "--period", "0"], {"duration_s": 1, "period_ms": 0}, ValueError),
])
def test_log_refuses_what_the_cli_refuses(tmp_path, sim_env, cli_args, kwargs, error):
    target = tmp_path / "refused.adc"
    with sim_env("inproc", "1") as env:
        assert run_cli(["log", "-o", str(target), *cli_args], env, check=False).returncode == 2
        with tz4870.open() as dev, pytest.raises(error):
            dev.log(target, **kwargs)
    assert not target.exists()


def test_log_to_a_pipe_is_refused_by_both_never_waited_on(tmp_path, sim_env):
    fifo = tmp_path / "pipe"
    os.mkfifo(fifo)
    with sim_env("inproc", "1") as env:
        for force in ([], ["--force"]):
            assert run_cli(["log", "-o", str(fifo), "--points", "5", *force], env, check=False).returncode == 8
        with tz4870.open() as dev:
            for force in (False, True):
                with pytest.raises(tz4870.FileError, match="not a regular file") as raised:
                    dev.log(fifo, points=5, force=force)
                assert raised.value.exit_code == 8
            with pytest.raises(tz4870.FileError, match="is a folder"):
                dev.log(tmp_path, points=5, force=True)


def test_a_fractional_duration_is_honoured_not_cut(tmp_path, sim_env):
    with sim_env("inproc", "clock=virtual"), tz4870.open() as dev:
        assert dev.log(tmp_path / "d.adc", duration_s=1.5, period_ms=100)["points"] == 15
        with pytest.raises(ValueError, match="whole milliseconds"):
            dev.log(tmp_path / "e.adc", duration_s=0.0005, period_ms=1)


def test_log_calls_progress_on_this_thread(tmp_path, sim_env):
    calls = []

    def progress(written, total):
        calls.append((written, total, threading.get_ident()))

    with sim_env("inproc", "1"), tz4870.open() as dev:
        dev.log(tmp_path / "p.adc", points=300, period_ms=1, progress=progress)
    assert calls[-1][:2] == (300, 300)
    assert [c[0] for c in calls] == sorted(c[0] for c in calls)
    assert {c[1] for c in calls} == {300} and {c[2] for c in calls} == {threading.get_ident()}


def test_unplug_mid_log_ends_the_file_as_the_cli_does(tmp_path, sim_env):
    target = tmp_path / "cut.adc"
    config = "fault=unplug:300;seed=5"
    with sim_env("inproc", config) as env:
        cli = run_cli(["log", "-o", str(target), "--points", "1000", "--period", "0"], env, check=False)
    by_cli = target.read_bytes()
    target.unlink()
    with sim_env("inproc", config), tz4870.open() as dev:
        with pytest.raises(tz4870.ReadError) as raised:
            dev.log(target, points=1000, period_ms=0)
    assert raised.value.exit_code == cli.returncode == 6
    assert str(raised.value) == cli.stderr.decode().strip()
    assert "Logging ended early: 300 of 1000 points" in str(raised.value)
    assert target.read_bytes() == by_cli


def test_a_failing_progress_callback_cancels_the_run(tmp_path, sim_env):
    def progress(written, total):
        if written >= 20:
            raise RuntimeError("enough")

    target = tmp_path / "stopped.adc"
    with sim_env("inproc", "1"), tz4870.open() as dev:
        with pytest.raises(RuntimeError, match="enough"):
            dev.log(target, points=1000, period_ms=2, progress=progress)
        assert dev.capture(3).shape == (3,)
    recording = tz4870.load(target)
    assert recording.announced == 1000 and 20 <= recording.read < 1000
    assert not target.read_bytes().endswith(b"END\r\n")


def test_ctrl_c_cancels_a_log_keeping_every_sample(tmp_path, sim_env):
    target = tmp_path / "cancelled.adc"
    complete = tmp_path / "complete.adc"
    config = "part=TZ48016C-6;seed=9"
    with sim_env("inproc", config) as env:
        run_cli(["log", "-o", str(complete), "--points", "2000", "--period", "0"], env)
    def ctrl_c(written, total):
        if written >= 10:
            os.kill(os.getpid(), signal.SIGINT)

    with sim_env("inproc", config), tz4870.open() as dev:
        with pytest.raises(KeyboardInterrupt) as raised:
            dev.log(target, points=2000, period_ms=5, progress=ctrl_c)
        assert dev.capture(5).shape == (5,)
    recording = tz4870.load(target)
    assert str(raised.value) == (
        f"Logging cancelled: {recording.read} of 2000 points written to {target} (no END line)")
    assert 0 < recording.read < 2000
    assert not target.read_bytes().endswith(b"END\r\n")
    assert recording.codes.tolist() == tz4870.load(complete).codes[: recording.read].tolist()


@pytest.mark.parametrize("call", ["capture", "close", "log"])
def test_a_progress_callback_cannot_use_its_own_device(tmp_path, sim_env, call):
    """Its own device is busy with the log: a clear error, never a hang."""
    target = tmp_path / "busy.adc"
    with sim_env("inproc", "seed=3"), tz4870.open() as dev:
        calls = {
            "capture": lambda: dev.capture(5),
            "close": dev.close,
            "log": lambda: dev.log(tmp_path / "other.adc", points=5, period_ms=0),
        }

        def progress(written, total):
            if written >= 5:
                calls[call]()

        with pytest.raises(RuntimeError, match="its own progress callback"):
            dev.log(target, points=1000, period_ms=2, progress=progress)
        assert dev.capture(3).shape == (3,)
    recording = tz4870.load(target)
    assert recording.announced == 1000 and 5 <= recording.read < 1000
    assert not (tmp_path / "other.adc").exists()
