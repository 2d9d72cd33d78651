"""Device.log(publish=...) and tz4870.Publisher publish what tz4870-cli log
--publish publishes, to a real mosquitto on a free loopback port; the broker
refusing or away never costs the log anything."""

import contextlib
import json
import os
import socket
import subprocess
import threading
import time

import pytest
import tz4870
from conftest import run_cli

CONFIG = "part=TZ48016C-6;seed=5"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def accepts(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


@contextlib.contextmanager
def broker(folder, user=None, password=None):
    """mosquitto on a free loopback port, stopped by its own pid; yields its
    port."""
    folder.mkdir()
    port = free_port()
    lines = [f"listener {port} 127.0.0.1", "persistence false", "set_tcp_nodelay true"]
    if os.getuid() == 0:
        # As root mosquitto would become the mosquitto user, who cannot read
        # the test's files.
        lines.append("user root")
    if user:
        subprocess.run(["mosquitto_passwd", "-b", "-c", str(folder / "passwd"), user, password], check=True)
        lines += ["allow_anonymous false", f"password_file {folder / 'passwd'}"]
    else:
        lines.append("allow_anonymous true")
    (folder / "mosquitto.conf").write_text("\n".join(lines) + "\n")
    process = subprocess.Popen(["/usr/sbin/mosquitto", "-c", str(folder / "mosquitto.conf")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 10
        while not accepts(port):
            assert process.poll() is None and time.monotonic() < deadline, "mosquitto did not start"
            time.sleep(0.01)
        yield port
    finally:
        process.terminate()
        process.wait(timeout=10)


class Subscriber:
    """A kept session on PREFIX/#, made before the run, read after it: every
    QoS 1 message of the run, in order, up to the run's end event."""

    def __init__(self, port, prefix):
        self.args = ["mosquitto_sub", "-h", "127.0.0.1", "-p", str(port), "-c", "-i", "pytest-" + prefix,
                     "-q", "1", "-t", prefix + "/#"]
        subprocess.run([*self.args, "-E"], check=True, timeout=10)

    def run_messages(self):
        process = subprocess.Popen([*self.args, "-v"], stdout=subprocess.PIPE, text=True)
        watchdog = threading.Timer(30, process.kill)
        watchdog.start()
        messages = []
        try:
            for line in process.stdout:
                topic, payload = line.rstrip("\n").split(" ", 1)
                kind = topic.rsplit("/", 1)[1]
                if kind in ("run", "codes"):
                    messages.append((kind, json.loads(payload)))
                if kind == "run" and messages[-1][1]["event"] == "end":
                    break
        finally:
            watchdog.cancel()
            process.terminate()
            process.wait(timeout=10)
            process.stdout.close()
        return messages


def file_codes(path):
    lines = path.read_text().splitlines()
    end = lines.index("END")
    return [int(line) for line in lines[end - 300:end]]


def published(messages):
    """The run's start and end events without their times and run name,
    and its codes in order."""
    start, end = messages[0][1], messages[-1][1]
    assert (messages[0][0], start["event"], messages[-1][0], end["event"]) == ("run", "start", "run", "end")
    codes = []
    for kind, batch in messages[1:-1]:
        assert kind == "codes" and "gap" not in batch and batch["first"] == len(codes)
        codes += batch["codes"]
    drop = ("run", "time_utc", "host")
    return ({k: v for k, v in start.items() if k not in drop}, {k: v for k, v in end.items() if k not in drop},
            codes)


def log_python_plain(dev, path, url):
    return dev.log(path, points=300, period_ms=0, publish=url)["publish"]


def log_python_publisher(dev, path, url):
    with tz4870.Publisher(url, dev) as publisher:
        dev.log(path, points=300, period_ms=0)
    return publisher.close()


@pytest.mark.parametrize("log", [log_python_plain, log_python_publisher])
def test_published_codes_are_the_files_and_the_clis(tmp_path, sim_env, log):
    with broker(tmp_path / "broker") as port:
        url = f"mqtt://127.0.0.1:{port}"
        by_cli, by_python = Subscriber(port, "cli"), Subscriber(port, "py")
        with sim_env("inproc", CONFIG) as env:
            run_cli(["log", "-o", str(tmp_path / "cli.adc"), "--points", "300", "--period", "0",
                     "--publish", url + "/cli"], env)
        with sim_env("inproc", CONFIG), tz4870.open() as dev:
            losses = log(dev, tmp_path / "py.adc", url + "/py")
        assert losses == {"url": url + "/py", "dropped_codes": 0, "unacknowledged": 0, "message": None}
        cli_start, cli_end, cli_codes = published(by_cli.run_messages())
        start, end, codes = published(by_python.run_messages())
    assert codes == file_codes(tmp_path / "py.adc")
    assert (start, end, codes) == (cli_start, cli_end, cli_codes)
    assert (start["kind"], end["result"], end["codes"]) == ("log", "complete", 300)


def test_a_wrong_password_is_raised_before_anything_is_logged(tmp_path, sim_env, monkeypatch):
    secret = tmp_path / "secret"
    secret.write_text("right-one\n")
    with broker(tmp_path / "broker", "station", "right-one") as port:
        url = f"mqtt://station@127.0.0.1:{port}"
        with sim_env("inproc", CONFIG), tz4870.open() as dev:
            summary = dev.log(tmp_path / "good.adc", points=50, period_ms=0, publish=url,
                              mqtt_password_file=str(secret))
            assert summary["publish"]["message"] is None
            monkeypatch.setenv("TZ4870_MQTT_PASSWORD", "wrong-one")
            with pytest.raises(tz4870.FileError, match="refused the login: not authorised") as raised:
                dev.log(tmp_path / "bad.adc", points=50, period_ms=0, publish=url)
            with pytest.raises(tz4870.FileError, match="refused the login"):
                tz4870.Publisher(url, dev)
    assert "wrong-one" not in str(raised.value)
    assert not (tmp_path / "bad.adc").exists()


@pytest.mark.parametrize("url, kwargs, error, text", [
    ("http://127.0.0.1", {}, ValueError, "mqtt://"),
    ("mqtt://station:hunter2@127.0.0.1", {}, ValueError, "password"),
    ("mqtt://127.0.0.1", {"mqtt_password_file": "/nonexistent/secret"}, tz4870.FileError, "/nonexistent/secret"),
    ("mqtt://127.0.0.1", {"mqtt_linger_s": -1}, ValueError, "mqtt_linger_s"),
])
def test_unusable_publish_options_are_refused_before_the_run(tmp_path, sim_env, url, kwargs, error, text):
    with sim_env("inproc", CONFIG), tz4870.open() as dev:
        with pytest.raises(error, match=text) as raised:
            dev.log(tmp_path / "run.adc", points=10, period_ms=0, publish=url, **kwargs)
    assert "hunter2" not in str(raised.value)
    assert not (tmp_path / "run.adc").exists()


def test_a_broker_away_leaves_the_log_complete_and_says_what_was_lost(tmp_path, sim_env):
    away = f"mqtt://127.0.0.1:{free_port()}"
    with sim_env("inproc", CONFIG), tz4870.open() as dev:
        with pytest.warns(RuntimeWarning, match="was incomplete"):
            summary = dev.log(tmp_path / "run.adc", points=300, period_ms=0, publish=away, mqtt_linger_s=0)
    assert summary["points"] == 300 and summary["message"] == "Logging complete."
    assert "was incomplete" in summary["publish"]["message"]
    assert len(file_codes(tmp_path / "run.adc")) == 300
