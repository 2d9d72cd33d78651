"""HDF5 records (.h5): logged by the CLI and by Python, read by the program
and by h5py, left readable by a killed run, converted to and from text."""

import json
import os
import signal
import subprocess
import time

import h5py
import numpy
import pytest
import tz4870
from conftest import CLI, run_cli

BOARD = "part=TZ48016C-6;seed=5"


def read_h5py(path):
    # swmr=True opens a record whose writer never closed it, and any other.
    with h5py.File(path, "r", swmr=True) as f:
        return f["codes"][:], f["times_ns"][:], dict(f.attrs), f["codes"]


def test_python_and_cli_log_the_same_record_h5py_reads(tmp_path, sim_env):
    by_cli = tmp_path / "cli.h5"
    by_python = tmp_path / "python.h5"
    with sim_env("inproc", BOARD) as env:
        run_cli(["log", "-o", str(by_cli), "--points", "1500", "--period", "0"], env)
    with sim_env("inproc", BOARD), tz4870.open() as dev:
        assert dev.log(by_python, points=1500, period_ms=0)["points"] == 1500

    codes, times, attrs, _ = read_h5py(by_cli)
    python_codes, python_times, python_attrs, _ = read_h5py(by_python)
    assert numpy.array_equal(codes, python_codes) and len(codes) == 1500
    assert numpy.all(numpy.diff(times) > 0) and numpy.all(numpy.diff(python_times) > 0)
    for name, value in [("part", "TZ48016C-6"), ("bits", 16), ("span", 5.0), ("serial", "HXSIM0001"),
                        ("period_ms", 0), ("announced", 1500), ("complete", True)]:
        assert attrs[name] == value and python_attrs[name] == value, name
    assert attrs["ref_voltage"] == pytest.approx(4.096)
    assert attrs["version"] == "tz4870 " + tz4870.__version__
    assert attrs["start_utc"].endswith("Z") and "T" in attrs["start_utc"]

    with h5py.File(by_cli, "r") as f:
        assert f["codes"].dtype == numpy.int32 and f["times_ns"].dtype == numpy.int64
        assert f["codes"].chunks is not None and f["codes"].maxshape == (None,)

    rec = tz4870.load(by_cli)
    assert numpy.array_equal(rec.codes, codes) and numpy.array_equal(rec.times_ns, times)
    assert rec.times_ns.dtype == numpy.int64 and not rec.times_ns.flags.owndata
    assert (rec.serial, rec.start_utc, rec.bits, rec.span) == ("HXSIM0001", attrs["start_utc"], 16, 5.0)


def test_a_killed_log_leaves_every_flushed_code_for_the_program_and_h5py(tmp_path):
    target = tmp_path / "killed.h5"
    env = {k: v for k, v in os.environ.items() if not k.startswith("TZ4870_")}
    env["TZ4870_SIMULATE"] = BOARD
    process = subprocess.Popen([CLI, "log", "-o", str(target), "--points", "100000000", "--period", "0"],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # A flush comes at least once a second: wait for one, then kill.
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            try:
                if len(read_h5py(target)[0]) >= 200:
                    break
            except (OSError, KeyError):
                pass
            time.sleep(0.05)
        process.send_signal(signal.SIGKILL)
    finally:
        process.wait(timeout=30)

    codes, times, attrs, _ = read_h5py(target)
    assert len(codes) >= 200 and len(times) == len(codes)
    assert attrs["complete"] == False and attrs["announced"] == 100000000  # noqa: E712 - numpy bool
    rec = tz4870.load(target)
    assert numpy.array_equal(rec.codes, codes)
    stats = run_cli(["stats", str(target), "--json"], {})
    assert b'"count"' in stats.stdout

    # Every code the record holds is the code the run read, in order.
    full = tmp_path / "full.h5"
    run_cli(["log", "-o", str(full), "--points", str(len(codes)), "--period", "0"], {"TZ4870_SIMULATE": BOARD})
    assert numpy.array_equal(read_h5py(full)[0], codes)


def test_export_converts_text_to_a_record_and_back_unchanged(tmp_path):
    text = tmp_path / "run.adc"
    run_cli(["log", "-o", str(text), "--points", "800", "--period", "0"], {"TZ4870_SIMULATE": BOARD})
    record = tmp_path / "run.h5"
    back = tmp_path / "back.adc"
    run_cli(["export", str(text), "-o", str(record), "--period", "0.5"], {})
    run_cli(["export", str(record), "-o", str(back)], {})
    assert back.read_bytes() == text.read_bytes()
    codes, times, attrs, _ = read_h5py(record)
    assert numpy.array_equal(codes, tz4870.load(text).codes)
    assert times[1] - times[0] == 500000 and attrs["complete"] == True  # noqa: E712 - numpy bool
    assert attrs["part"] == "TZ48016C-6" and attrs["bits"] == 16


@pytest.mark.parametrize("args, message", [
    (["--points", "3000000000"], b"a text log can announce; log to an HDF5 record (.h5)"),
    (["--time", "720:0:0", "--period", "1"], b"a text log can announce"),
    (["--time", "720:0:1", "--period", "1"], b"at most 30 days"),
])
def test_long_text_logs_are_refused_with_the_way_out(tmp_path, args, message):
    result = run_cli(["log", "-o", str(tmp_path / "long.adc"), *args], {"TZ4870_SIMULATE": "1"}, check=False)
    assert result.returncode == 2 and message in result.stderr


def test_python_refuses_a_text_log_beyond_32_bits(tmp_path, sim_env):
    with sim_env("inproc", "1"), tz4870.open() as dev:
        with pytest.raises(ValueError, match=r"log to an HDF5 record \(.h5\)"):
            dev.log(tmp_path / "long.adc", points=2**31)
        with pytest.raises(ValueError, match="30 days"):
            dev.log(tmp_path / "long.h5", duration_s=31 * 86400, period_ms=1)


@pytest.mark.parametrize("suffix", ["h5", "adc"])
def test_a_rotated_log_is_the_unrotated_one_cut_at_its_seams(tmp_path, suffix):
    env = {"TZ4870_SIMULATE": BOARD}
    whole = tmp_path / f"whole.{suffix}"
    run_cli(["log", "-o", str(whole), "--points", "2500", "--period", "0"], env)
    run_cli(["log", "-o", str(tmp_path / f"cut.{suffix}"), "--points", "2500", "--period", "0",
             "--rotate-points", "1000"], env)
    parts = [tz4870.load(tmp_path / f"cut_{i:04d}.{suffix}") for i in (1, 2, 3)]
    assert [len(p) for p in parts] == [1000, 1000, 500]
    assert [p.announced for p in parts] == [1000, 1000, 500]
    assert numpy.array_equal(numpy.concatenate([p.codes for p in parts]), tz4870.load(whole).codes)
    assert not (tmp_path / f"cut_0004.{suffix}").exists()
    if suffix == "h5":
        assert all(read_h5py(tmp_path / f"cut_{i:04d}.h5")[2]["complete"] for i in (1, 2, 3))
    else:
        assert all((tmp_path / f"cut_{i:04d}.adc").read_bytes().endswith(b"END\r\n") for i in (1, 2, 3))


def test_several_files_are_analysed_as_the_one_record_they_cut(tmp_path):
    # A 12-bit converter overdriven by a sine, on the virtual clock: every
    # analysis has figures to give.
    env = {"TZ4870_SIMULATE": "clock=virtual;noise=100;signal=sine;freq=1237.3;amp=2.15;offset=2.048;seed=9"}
    whole = tmp_path / "whole.h5"
    run_cli(["log", "-o", str(whole), "--points", "3000", "--period", "0"], env)
    run_cli(["log", "-o", str(tmp_path / "cut.h5"), "--points", "3000", "--period", "0",
             "--rotate-points", "1100"], env)
    # Mixed kinds: the middle file as text.
    run_cli(["export", str(tmp_path / "cut_0002.h5"), "-o", str(tmp_path / "cut_0002.adc")], {})
    parts = [str(tmp_path / name) for name in ("cut_0001.h5", "cut_0002.adc", "cut_0003.h5")]
    for command, status in ((["analyze", "--period", "1"], 0), (["linearity"], 0), (["sine"], 0), (["stats"], 0)):
        one = run_cli([command[0], str(whole), *command[1:], "--json"], {}, check=False)
        several = run_cli([command[0], *parts, *command[1:], "--json"], {}, check=False)
        assert (several.returncode, several.stdout) == (status, one.stdout), command
        assert one.returncode == status, command
    joined = tmp_path / "joined.h5"
    run_cli(["export", *parts, "-o", str(joined)], {})
    with h5py.File(joined, "r") as f:
        # A text part has no times, so the joined record has none.
        assert numpy.array_equal(f["codes"][:], read_h5py(whole)[0]) and "times_ns" not in f
    assert numpy.array_equal(tz4870.load(parts).codes, tz4870.load(whole).codes)

    other = tmp_path / "other.h5"
    run_cli(["log", "-o", str(other), "--points", "10", "--period", "0"],
            {"TZ4870_SIMULATE": "part=TZ48016C-6"})
    refused = run_cli(["analyze", parts[0], str(other)], {}, check=False)
    assert refused.returncode == 8
    assert b"is not of the board of" in refused.stderr and b"part TZ48010C-2 against TZ48016C-6" in refused.stderr
    with pytest.raises(tz4870.FileError, match="part TZ48010C-2 against TZ48016C-6"):
        tz4870.load([parts[0], other])


def test_analyses_take_the_period_from_the_records_host_times(tmp_path):
    # On the real clock, the in-process simulator's samples come some 0.1 ms
    # apart: a period the rule allows.
    env = {"TZ4870_SIMULATE": BOARD}
    first, second = tmp_path / "first.h5", tmp_path / "second.h5"
    for path, points in ((first, 1200), (second, 800)):
        run_cli(["log", "-o", str(path), "--points", str(points), "--period", "0"], env)
    spans = [read_h5py(path)[1] for path in (first, second)]
    # Each file's own intervals: the pause between the two logs is neither's.
    mean_ms = sum(int(t[-1] - t[0]) for t in spans) / sum(t.size - 1 for t in spans) * 1e-6
    assert 0.001 <= mean_ms <= 100

    for command in ("analyze", "sine"):
        measured = run_cli([command, str(first), str(second), "--json"], {}, check=False)
        given = run_cli([command, str(first), str(second), "--period", repr(mean_ms), "--json"], {}, check=False)
        assert b"the mean interval of the record's host times" in measured.stderr, command
        assert (measured.returncode, measured.stdout) == (given.returncode, given.stdout), command
    assert json.loads(run_cli(["analyze", str(first), str(second), "--json"], {}).stdout)["sample_rate_hz"] == \
        pytest.approx(1000 / mean_ms, rel=1e-12)
    assert run_cli(["analyze", str(first), "--plot", str(tmp_path / "adev.png")], {}).returncode == 0

    # A text file has no times: the record then has no period of its own.
    text = tmp_path / "second.adc"
    run_cli(["export", str(second), "-o", str(text)], {})
    mixed = run_cli(["analyze", str(first), str(text), "--json"], {})
    assert b"host times" not in mixed.stderr and "sample_rate_hz" not in json.loads(mixed.stdout)
    refused = run_cli(["analyze", str(text), "--plot", str(tmp_path / "text.png")], {}, check=False)
    assert refused.returncode == 2 and b"--plot needs --period for the time axis" in refused.stderr

    # Python's Recording carries the same period, and the analyses take it.
    rec = tz4870.load([first, second])
    assert rec.period_ms == mean_ms
    cli = json.loads(run_cli(["analyze", str(first), str(second), "--json"], {}).stdout)
    figures = tz4870.analyze(rec)
    assert figures["sample_rate_hz"] == cli["sample_rate_hz"]
    assert numpy.array_equal(figures["adev"], numpy.array(cli["adev"]))
    assert tz4870.analyze(rec, period_ms=1)["sample_rate_hz"] == 1000
    assert tz4870.load(text).period_ms is None and "sample_rate_hz" not in tz4870.analyze(tz4870.load(text))
