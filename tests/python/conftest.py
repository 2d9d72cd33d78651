"""Fixtures for the tz4870 module's tests: the built programs, a clean
environment, hx814-sim on a pseudo-terminal and the CLI run as a user runs it."""

import contextlib
import os
import signal
import subprocess

import pytest

CLI = os.environ["TZ4870_CLI"]
SIM = os.environ["TZ4870_HX814_SIM"]


@pytest.fixture(autouse=True)
def clean_environment(monkeypatch):
    """Each test starts with no TZ4870_ setting of the caller's."""
    for name in list(os.environ):
        if name.startswith("TZ4870_") and name not in ("TZ4870_CLI", "TZ4870_HX814_SIM"):
            monkeypatch.delenv(name)


def run_cli(args, env, check=True):
    """tz4870-cli run to its end with the TZ4870_ settings `env` and no others."""
    environment = {k: v for k, v in os.environ.items() if not k.startswith("TZ4870_")}
    environment.update(env)
    result = subprocess.run([CLI, *args], env=environment, capture_output=True, timeout=60)
    if check and result.returncode != 0:
        raise AssertionError(f"tz4870-cli {args} exited {result.returncode}: {result.stderr!r}")
    return result


@contextlib.contextmanager
def simulator(configuration):
    """hx814-sim serving one controller; yields its pseudo-terminal's path."""
    process = subprocess.Popen([SIM, configuration], stdout=subprocess.PIPE, text=True)
    try:
        path = process.stdout.readline().strip()
        assert path, "hx814-sim printed no path"
        yield path
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=15)
        process.stdout.close()


@pytest.fixture
def sim_env(monkeypatch):
    """Sets the environment for a backend: ("inproc", config) or ("pty", config).
    Returns a function that yields the TZ4870_ settings the CLI gets too."""

    @contextlib.contextmanager
    def select(backend, configuration):
        if backend == "inproc":
            env = {"TZ4870_SIMULATE": configuration}
            for name, value in env.items():
                monkeypatch.setenv(name, value)
            yield env
            return
        with simulator(configuration) as path:
            env = {"TZ4870_PORTS": path}
            monkeypatch.setenv("TZ4870_PORTS", path)
            yield env

    return select
