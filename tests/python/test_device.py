"""Devices, opening and capture against the simulated controller, in-process
and through hx814-sim on a pseudo-terminal, compared with tz4870-cli."""

import os
import signal
import subprocess
import threading
import time

import numpy
import pytest
import tz4870
from conftest import CLI, run_cli, simulator

BACKENDS = ["inproc", "pty"]


def test_version_is_the_programs():
    assert run_cli(["--version"], {}).stdout.decode().split() == ["tz4870-cli", tz4870.__version__]


@pytest.mark.parametrize("backend", BACKENDS)
def test_devices_lists_what_the_cli_lists(sim_env, backend):
    with sim_env(backend, "part=TZ48016C-6") as env:
        listed = tz4870.devices()
        lines = run_cli(["list"], env).stdout.decode().splitlines()
    assert [[d["serial"], d["description"], d["status"]] for d in listed] == [line.split("\t") for line in lines]
    assert listed[0]["part"] == "TZ48016C-6"
    assert listed[0]["port"] == (None if backend == "inproc" else env["TZ4870_PORTS"])
    assert "reason" not in listed[0]


def test_a_busy_device_gives_its_reason(monkeypatch):
    with simulator("1") as path:
        monkeypatch.setenv("TZ4870_PORTS", path)
        # Open in this process, the port is refused to every other opener,
        # here and in other programs, with the holder named.
        with tz4870.open() as dev:
            (entry,) = tz4870.devices()
            cli = run_cli(["capture", "-n", "1"], {"TZ4870_PORTS": path}, check=False)
            with pytest.raises(tz4870.DeviceOpenError) as raised:
                tz4870.open()
            assert dev.capture(2).shape == (2,)
    assert entry["status"] == "cannot be opened: " + entry["reason"]
    assert entry["reason"] == "PORT1 is in use by a tz4870.Device"
    assert raised.value.exit_code == cli.returncode == 5
    assert str(raised.value).splitlines() == ["Error opening device", entry["reason"]]
    with open(f"/proc/{os.getpid()}/comm") as comm:
        holder = f"{comm.read().strip()} (process {os.getpid()})"
    assert cli.stderr.decode().splitlines() == ["Error opening device", f"device busy on {path}: held by {holder}"]


@pytest.mark.parametrize("part", ["TZ48010C-2", "TZ48016C-6", "TZ48076C-1"])
def test_board_properties_are_identifys(sim_env, part):
    with sim_env("inproc", f"part={part}") as env:
        shown = dict(line.split(": ") for line in run_cli(["identify"], env).stdout.decode().splitlines())
        with tz4870.open() as dev:
            assert (dev.serial, dev.part, dev.bits, dev.span) == (
                shown["serial"], shown["part"], int(shown["bits"]), float(shown["span"]))
            assert dev.ref_voltage == (5.0 if part == "TZ48076C-1" else 4.096)
            assert dev.volts_per_code == pytest.approx(dev.span * dev.ref_voltage / 2**dev.bits, rel=1e-15)


@pytest.mark.parametrize("backend", BACKENDS)
@pytest.mark.parametrize("read_ahead", [1, 8])
def test_capture_reads_the_codes_the_cli_reads(sim_env, backend, read_ahead):
    config = "part=TZ48018C-8;noise=40;seed=7"
    with sim_env(backend, config) as env:
        with tz4870.open(read_ahead=read_ahead) as dev:
            codes, times = dev.capture(3000, times=True)
    with sim_env(backend, config) as env:
        printed = run_cli(["capture", "-n", "3000", "--read-ahead", str(read_ahead)], env).stdout.split()
    assert codes.dtype == numpy.int32 and times.dtype == numpy.int64
    assert codes.tolist() == [int(code) for code in printed]
    assert times.shape == codes.shape and numpy.all(numpy.diff(times) >= 0)


def test_device_selection_by_serial(monkeypatch):
    with simulator("part=TZ48016C-6") as first, simulator("part=TZ48078C-1") as second:
        monkeypatch.setenv("TZ4870_PORTS", f"{first}:{second}")
        with tz4870.open("PORT2") as dev:
            assert (dev.serial, dev.part) == ("PORT2", "TZ48078C-1")
        monkeypatch.setenv("TZ4870_DEVICE", "PORT1")
        with tz4870.open() as dev:
            assert dev.part == "TZ48016C-6"


def test_open_without_a_serial_takes_the_first_controller_nobody_holds(monkeypatch):
    with simulator("part=TZ48016C-6") as first, simulator("part=TZ48078C-1") as second:
        monkeypatch.setenv("TZ4870_PORTS", f"{first}:{second}")
        with tz4870.open() as one, tz4870.open() as two:
            assert (one.serial, two.serial) == ("PORT1", "PORT2")
            with pytest.raises(tz4870.DeviceOpenError) as raised:
                tz4870.open()
        assert str(raised.value).splitlines() == [
            "Error opening device",
            "PORT1 is in use by a tz4870.Device",
            "PORT2 is in use by a tz4870.Device",
        ]


def test_a_controller_in_use_is_never_taken_by_another_open(monkeypatch):
    """One device captures in a loop (each capture resets: the port is closed
    and opened again) while another session in this process, and then another
    program, opens and closes a controller again and again."""
    with simulator("part=TZ48016C-6") as first, simulator("part=TZ48078C-1") as second:
        monkeypatch.setenv("TZ4870_PORTS", f"{first}:{second}")
        with tz4870.open("PORT1") as capturing:
            stop = threading.Event()
            taken = []

            def open_and_close():
                while not stop.is_set():
                    with tz4870.open() as dev:
                        taken.append(dev.serial)

            opener = threading.Thread(target=open_and_close)
            opener.start()
            try:
                for _ in range(4):
                    assert capturing.capture(20).shape == (20,)
            finally:
                stop.set()
                opener.join()
            assert taken and set(taken) == {"PORT2"}

            loop = f'for i in $(seq 12); do "{CLI}" identify | head -1 || exit 1; done'
            environment = {k: v for k, v in os.environ.items() if not k.startswith("TZ4870_")}
            environment["TZ4870_PORTS"] = f"{first}:{second}"
            other = subprocess.Popen(["sh", "-c", loop], env=environment, stdout=subprocess.PIPE, text=True)
            captures = 0
            while other.poll() is None or captures == 0:
                assert capturing.capture(20).shape == (20,)
                captures += 1
            assert other.wait(timeout=60) == 0
            assert other.stdout.read().splitlines() == ["serial: PORT2"] * 12
            other.stdout.close()


# Each fault as the CLI meets it: the class, the CLI's exit status and message.
FAULTS = [
    ("fault=nodevice", tz4870.NoDeviceError),
    ("part=TZ4801XC-1", tz4870.UnsupportedBoardError),
    ("fault=openfail:0", tz4870.DeviceOpenError),
    ("fault=nocontroller", tz4870.DeviceResetError),
    ("fault=unplug:40", tz4870.ReadError),
    ("fault=garbled", tz4870.ReadError),
    ("part=TZ48010C-2;seed=x", tz4870.ConfigurationError),
]


@pytest.mark.parametrize("config, error", FAULTS)
def test_each_fault_raises_its_error_with_the_clis_message(sim_env, config, error):
    with sim_env("inproc", config) as env:
        cli = run_cli(["capture", "-n", "100"], env, check=False)
        with pytest.raises(error) as raised:
            with tz4870.open() as dev:
                dev.capture(100)
    assert raised.value.exit_code == cli.returncode
    assert isinstance(raised.value, tz4870.Error)
    assert str(raised.value) == cli.stderr.decode().strip()


def test_unplug_mid_capture_through_the_simulator_raises_read_error(monkeypatch):
    with simulator("fault=unplug:200") as path:
        monkeypatch.setenv("TZ4870_PORTS", path)
        with tz4870.open() as dev, pytest.raises(tz4870.ReadError, match="Error while reading data"):
            dev.capture(1000)


def test_closed_device_refuses_calls_but_still_describes_its_board(sim_env):
    with sim_env("inproc", "part=TZ48016C-6"):
        with tz4870.open() as dev:
            described = (dev.part, dev.bits, dev.ref_voltage, dev.span, dev.volts_per_code, dev.serial)
        assert dev.closed
        assert (dev.part, dev.bits, dev.ref_voltage, dev.span, dev.volts_per_code, dev.serial) == described
        assert described[:2] == ("TZ48016C-6", 16)
        with pytest.raises(ValueError, match="closed"):
            dev.capture(1)


@pytest.mark.parametrize("kwargs, error", [
    ({"read_ahead": 0}, ValueError), ({"read_ahead": 65}, ValueError), ({"read_ahead": 2.5}, ValueError),
    ({"read_ahead": "2"}, TypeError), ({"device": ""}, ValueError),
])
def test_open_refuses_arguments_the_cli_refuses(sim_env, kwargs, error):
    with sim_env("inproc", "1"), pytest.raises(error):
        tz4870.open(**kwargs)


@pytest.mark.parametrize("cli_n, n, error", [("1.5", 1.5, ValueError), ("-1", -1, ValueError),
                                             ("x", "5", TypeError)])
def test_capture_refuses_the_counts_the_cli_refuses(sim_env, cli_n, n, error):
    with sim_env("inproc", "1") as env:
        assert run_cli(["capture", "-n", cli_n], env, check=False).returncode == 2
        with tz4870.open() as dev:
            with pytest.raises(error, match="n needs a whole number of samples"):
                dev.capture(n)
            assert dev.capture(3.0).size == 3


def test_open_chooses_the_simulator_without_the_environment(sim_env):
    with tz4870.open(simulate="part=TZ48078C-1;seed=2") as dev:
        assert (dev.part, dev.bits, dev.serial) == ("TZ48078C-1", 20, "HXSIM0001")
        assert dev.capture(3).size == 3
    # It stands for TZ4870_SIMULATE, which it overrules.
    with sim_env("inproc", "part=TZ48016C-6"), tz4870.open(simulate="part=TZ48036C-1") as dev:
        assert dev.part == "TZ48036C-1"
    with pytest.raises(tz4870.ConfigurationError) as raised:
        tz4870.open(simulate="seed=many")
    assert raised.value.exit_code == 2


def interrupt_after(seconds):
    """Sends this process SIGINT, as Ctrl+C does, and returns when it went."""
    sent = []

    def send():
        time.sleep(seconds)
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    thread = threading.Thread(target=send)
    thread.start()
    return thread, sent


# Reading, and in the middle of a reset that takes seconds (the greeting
# comes only on the third attempt): Ctrl+C ends the capture within half a
# second either way.
@pytest.mark.parametrize(
    "config,read_ahead",
    [("part=TZ48016C-6;convert=200", 1), ("part=TZ48016C-6;convert=200", 8), ("part=TZ48016C-6;fault=hello:2", 1)],
)
def test_ctrl_c_stops_a_capture_quickly_and_the_device_stays_usable(monkeypatch, config, read_ahead):
    with simulator(config) as path:
        monkeypatch.setenv("TZ4870_PORTS", path)
        with tz4870.open(read_ahead=read_ahead) as dev:
            thread, sent = interrupt_after(0.5)
            with pytest.raises(KeyboardInterrupt):
                dev.capture(10_000_000)
            stopped = time.monotonic()
            thread.join()
            assert stopped - sent[0] < 0.5
            assert dev.capture(50).shape == (50,)


def test_capture_releases_the_interpreter_lock(sim_env):
    with sim_env("pty", "convert=100") as env:
        ticks = []
        stop = threading.Event()

        def count():
            while not stop.is_set():
                ticks.append(1)
                time.sleep(0.001)

        with tz4870.open() as dev:
            thread = threading.Thread(target=count)
            thread.start()
            dev.capture(2000)
            stop.set()
            thread.join()
    assert len(ticks) > 20
