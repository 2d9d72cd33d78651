"""Several controllers from one script: open_all, open by serial, captures
from several threads at once and capture_all, in-process and through one
hx814-sim serving three pseudo-terminals."""

import contextlib
import signal
import subprocess
import threading

import numpy
import pytest
import tz4870
from conftest import SIM, run_cli

CONFIGS = ["part=TZ48016C-6;seed=21;noise=3000", "part=TZ48010C-2;seed=22", "part=TZ48018C-8;seed=23;noise=900"]
PARTS = ["TZ48016C-6", "TZ48010C-2", "TZ48018C-8"]


@contextlib.contextmanager
def three_terminals(configs):
    """One hx814-sim serving a controller per configuration; yields their paths."""
    process = subprocess.Popen([SIM, "|".join(configs)], stdout=subprocess.PIPE, text=True)
    try:
        paths = [process.stdout.readline().strip() for _ in configs]
        assert all(paths), "hx814-sim printed too few paths"
        yield paths
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=15)
        process.stdout.close()


def alone(index, n):
    """What board `index` gives as the only controller, through the CLI."""
    out = run_cli(["capture", "-n", str(n)], {"TZ4870_SIMULATE": CONFIGS[index] + ";clock=virtual"}).stdout
    return numpy.array([int(line) for line in out.decode().split()], dtype=numpy.int32)


@pytest.fixture
def three(monkeypatch):
    monkeypatch.setenv("TZ4870_SIMULATE", "|".join(c + ";clock=virtual" for c in CONFIGS))


def test_open_all_opens_every_controller_once(three):
    devices = tz4870.open_all()
    try:
        assert [d.serial for d in devices] == ["HXSIM0001", "HXSIM0002", "HXSIM0003"]
        assert [d.part for d in devices] == PARTS
        # A controller held is busy for every other opener in the process,
        # never a second private twin of it.
        with pytest.raises(tz4870.DeviceOpenError):
            tz4870.open("HXSIM0002")
    finally:
        for device in devices:
            device.close()
    with tz4870.open("HXSIM0003") as dev:
        assert dev.part == "TZ48018C-8"
        # What is held is left out of open_all, the others are opened.
        rest = tz4870.open_all()
        assert [d.serial for d in rest] == ["HXSIM0001", "HXSIM0002"]
        for device in rest:
            device.close()


def test_capture_all_gives_each_board_what_it_gives_alone(three):
    devices = tz4870.open_all()
    try:
        together = tz4870.capture_all(devices, 400)
        timed = tz4870.capture_all(devices[::-1], 10, times=True)
    finally:
        for device in devices:
            device.close()
    assert list(together) == ["HXSIM0001", "HXSIM0002", "HXSIM0003"]
    for index, serial in enumerate(together):
        assert together[serial].dtype == numpy.int32
        numpy.testing.assert_array_equal(together[serial], alone(index, 400))
    assert list(timed) == ["HXSIM0003", "HXSIM0002", "HXSIM0001"]
    for codes, times in timed.values():
        assert codes.shape == times.shape == (10,)
        assert times.dtype == numpy.int64


def test_capture_all_raises_the_failing_boards_error(monkeypatch):
    monkeypatch.setenv("TZ4870_SIMULATE", "seed=1;clock=virtual|seed=2;clock=virtual;fault=unplug:10")
    devices = tz4870.open_all()
    try:
        with pytest.raises(tz4870.ReadError, match="^HXSIM0002: Error while reading data"):
            tz4870.capture_all(devices, 50)
        with pytest.raises(ValueError, match="twice"):
            tz4870.capture_all([devices[0], devices[0]], 5)
        assert devices[0].capture(5).shape == (5,)
    finally:
        for device in devices:
            device.close()


def test_threads_capture_from_several_terminals_at_once(monkeypatch):
    with three_terminals([c + ";convert=300" for c in CONFIGS]) as ports:
        monkeypatch.setenv("TZ4870_PORTS", ":".join(ports))
        devices = [tz4870.open(f"PORT{i}") for i in (1, 2, 3)]
        try:
            assert [d.part for d in devices] == PARTS
            spans = {}

            def read(device):
                codes, times = device.capture(300, times=True)
                spans[device.serial] = (int(times[0]), int(times[-1]))

            threads = [threading.Thread(target=read, args=(d,)) for d in devices]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
            # Read in parallel: every board's run overlaps every other's.
            for a in spans.values():
                for b in spans.values():
                    assert a[0] < b[1] and b[0] < a[1]
            together = tz4870.capture_all(devices, 200)
            assert {k: v.shape for k, v in together.items()} == {f"PORT{i}": (200,) for i in (1, 2, 3)}
        finally:
            for device in devices:
                device.close()
