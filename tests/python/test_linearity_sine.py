"""linearity() and sine() against tz4870-cli linearity --json and sine --json
on the same files."""

import json

import numpy
import pytest
import tz4870
from conftest import run_cli


def logged(tmp_path_factory, name, configuration, points):
    path = tmp_path_factory.mktemp(name) / f"{name}_1.adc"
    env = {"TZ4870_SIMULATE": "clock=virtual;" + configuration}
    run_cli(["log", "-o", str(path), "--points", str(points), "--period", "0"], env)
    return path


@pytest.fixture(scope="module")
def ramp_file(tmp_path_factory):
    """A 12-bit converter with a bowed transfer and a missing code, fed a
    triangle overdriving both ends."""
    return logged(tmp_path_factory, "lin", "noise=100;signal=triangle;freq=7.3;amp=2.15;offset=2.048;"
                  "inl=bow:1.5;missing=3000", 100000)


@pytest.fixture(scope="module")
def tone_file(tmp_path_factory):
    return logged(tmp_path_factory, "sine", "part=TZ48016C-6;noise=312.5;signal=sine;freq=997.1;amp=9;"
                  "offset=0;harmonic=3:-80", 16384)


def cli(command, path, args, check=True):
    return run_cli([command, str(path), *args], {}, check=check)


def as_json(figures):
    """The dict with its arrays as the lists of rows JSON holds."""
    return {k: v.tolist() if isinstance(v, numpy.ndarray) else v for k, v in figures.items()}


LINEARITY = [
    ([], {}),
    (["--input", "ramp"], {"input": "ramp"}),
    (["--codes", "1000:3100", "--line", "end-point"], {"codes": (1000, 3100), "line": "end-point"}),
]


@pytest.mark.parametrize("args, kwargs", LINEARITY)
def test_linearity_of_a_recording_is_the_clis_json(ramp_file, args, kwargs):
    figures = tz4870.linearity(tz4870.load(ramp_file), **kwargs)
    assert as_json(figures) == json.loads(cli("linearity", ramp_file, ["--json", *args]).stdout)
    assert figures["dnl"].dtype == numpy.float64
    codes = figures["codes"][1] - figures["codes"][0] + 1
    # The INL has one point more: the top transition, below code hi + 1.
    assert figures["dnl"].shape == (codes, 2)
    assert figures["inl"].shape == (codes + 1, 2)
    # The bowed transfer and the missing code are found, not just printed.
    if not args:
        assert 3000 in figures["missing_codes"] and figures["inl_max"] > 1


SINE = [
    (["--period", "0.2"], {"period_ms": 0.2}),
    ([], {}),
    (["--window", "rect", "--harmonics", "3"], {"window": "rect", "harmonics": 3}),
    (["--window", "hann", "--period", "0.2", "--harmonics", "20"], {"window": "hann", "period_ms": 0.2,
                                                                    "harmonics": 20}),
]


@pytest.mark.parametrize("args, kwargs", SINE)
def test_sine_of_a_recording_is_the_clis_json(tone_file, args, kwargs):
    figures = tz4870.sine(tz4870.load(tone_file), **kwargs)
    assert as_json(figures) == json.loads(cli("sine", tone_file, ["--json", *args]).stdout)
    assert figures["harmonics"].shape == (kwargs.get("harmonics", 9) - 1, 3)
    assert figures["jitter_limit_db"] is None
    assert all(isinstance(w, str) for w in figures["warnings"])


def test_plain_codes_take_the_converter_from_bits(ramp_file, tone_file):
    ramp = tz4870.load(ramp_file)
    expected = as_json(tz4870.linearity(ramp))
    for codes in (ramp.codes, ramp.codes.astype(numpy.int64), ramp.codes.tolist()):
        assert as_json(tz4870.linearity(codes, bits=ramp.bits)) == expected
    tone = tz4870.load(tone_file)
    assert as_json(tz4870.sine(tone.codes.tolist(), period_ms=0.2, bits=16)) == as_json(
        tz4870.sine(tone, period_ms=0.2))
    # The range to overdrive is the converter's: a 12-bit record never
    # reaches a 14-bit converter's top code.
    with pytest.raises(tz4870.AnalysisError):
        tz4870.linearity(ramp.codes, bits=14)


def constant_file(tmp_path):
    path = tmp_path / "constant.adc"
    path.write_bytes(b"TZ48016C-6,101\r\nADC,65536,2.5,0.0,0.0\r\nChanID,0,0,CH0,0-2.5\r\n0,2.5,0.0,0.0,Volts\r\n"
                     b"1000,1,    ,X\r\n" + b"7\r\n" * 1000 + b"END\r\n")
    return path


@pytest.mark.parametrize("command, analyse, args", [
    ("linearity", tz4870.linearity, {}),
    ("sine", tz4870.sine, {}),
    ("linearity", tz4870.linearity, {"codes": (-20000, 0)}),
])
def test_a_record_without_figures_raises_the_clis_failure(tmp_path, command, analyse, args):
    path = constant_file(tmp_path)
    cli_args = ["--codes", "%d:%d" % args["codes"]] if "codes" in args else []
    result = cli(command, path, cli_args, check=False)
    with pytest.raises(tz4870.AnalysisError) as raised:
        analyse(tz4870.load(path), **args)
    assert raised.value.exit_code == result.returncode == 9
    assert f"tz4870-cli {command}: " + str(raised.value) == result.stderr.decode().strip()


@pytest.fixture(scope="module")
def edge_files(tmp_path_factory):
    """Sines the analysis refuses: 2 cycles in 4096 samples (200 µs apart)
    and a tone half a bin below Nyquist."""
    return {
        "dc": logged(tmp_path_factory, "dc", "part=TZ48016C-6;noise=312.5;signal=sine;freq=2.44140625;amp=9", 4096),
        "nyquist": logged(tmp_path_factory, "nyq", "part=TZ48016C-6;noise=312.5;signal=sine;freq=2499.38964844;amp=9",
                          4096),
    }


@pytest.mark.parametrize("edge, reason", [("dc", "from DC"), ("nyquist", "within a bin of it")])
def test_a_tone_at_an_edge_is_refused_alike(edge_files, edge, reason):
    path = edge_files[edge]
    result = cli("sine", path, ["--period", "0.2"], check=False)
    with pytest.raises(tz4870.AnalysisError) as raised:
        tz4870.sine(tz4870.load(path), period_ms=0.2)
    assert raised.value.exit_code == result.returncode == 9
    assert reason in str(raised.value)
    assert "tz4870-cli sine: " + str(raised.value) == result.stderr.decode().strip()


def test_a_one_code_window_is_refused_alike(ramp_file):
    result = cli("linearity", ramp_file, ["--codes", "2000:2000"], check=False)
    with pytest.raises(tz4870.AnalysisError) as raised:
        tz4870.linearity(tz4870.load(ramp_file), codes=(2000, 2000))
    assert raised.value.exit_code == result.returncode == 9
    assert "too few" in str(raised.value)


# What the command refuses on its line, the module refuses as an argument,
# by the same rule: a fraction is never cut to a whole number, a str is no
# number.
REFUSED = [
    ("linearity", ["--input", "square"], {"input": "square"}, ValueError),
    ("linearity", ["--line", "straight"], {"line": "straight"}, ValueError),
    ("linearity", ["--codes", "9:3"], {"codes": (9, 3)}, ValueError),
    ("linearity", ["--codes", "1.5:3"], {"codes": (1.5, 3)}, ValueError),
    ("linearity", ["--bits", "11"], {"bits": 11}, ValueError),
    ("linearity", ["--bits", "12.5"], {"bits": 12.5}, ValueError),
    ("sine", ["--window", "kaiser"], {"window": "kaiser"}, ValueError),
    ("sine", ["--harmonics", "1"], {"harmonics": 1}, ValueError),
    ("sine", ["--harmonics", "2.5"], {"harmonics": 2.5}, ValueError),
    ("sine", ["--period", "0"], {"period_ms": 0}, ValueError),
    ("sine", ["--bits", "21"], {"bits": 21}, ValueError),
    ("sine", ["--period", "'1'"], {"period_ms": "1"}, TypeError),
    ("analyze", ["--ref", "11"], {"ref_voltage": 11}, ValueError),
]


@pytest.mark.parametrize("command, args, kwargs, error", REFUSED)
def test_arguments_the_cli_refuses_python_refuses(ramp_file, command, args, kwargs, error):
    result = cli(command, ramp_file, args, check=False)
    assert result.returncode == 2, result.stderr
    option = args[0]
    assert result.stderr.decode().startswith(f"tz4870-cli {command}: {option} needs ")
    with pytest.raises(error) as raised:
        getattr(tz4870, command)(tz4870.load(ramp_file), **kwargs)
    # The same rule says what the value needs.
    needs = result.stderr.decode().split(" needs ", 1)[1].rsplit(" (see --help)", 1)[0]
    if option != "--codes":
        assert f"{next(iter(kwargs))} needs {needs}, not " in str(raised.value)


def test_what_the_cli_takes_python_takes(ramp_file, tone_file):
    """A fractional period, a whole number given as a float: taken by both."""
    cli_json = json.loads(cli("sine", tone_file, ["--json", "--period", "0.5", "--harmonics", "5"]).stdout)
    assert as_json(tz4870.sine(tz4870.load(tone_file), period_ms=0.5, harmonics=5.0)) == cli_json
    cli_json = json.loads(cli("linearity", ramp_file, ["--json", "--codes", "1000:3000"]).stdout)
    assert as_json(tz4870.linearity(tz4870.load(ramp_file), codes=(1000.0, 3000))) == cli_json


@pytest.mark.parametrize("analyse", [tz4870.linearity, tz4870.sine])
def test_codes_that_are_not_whole_numbers_are_refused(analyse):
    with pytest.raises(ValueError, match="whole numbers, not 0.5"):
        analyse(numpy.full(1000, 0.5), bits=12)
    with pytest.raises(ValueError):
        analyse(numpy.zeros((2, 500), dtype=numpy.int32), bits=12)
    with pytest.raises(ValueError, match="bits= is needed"):
        analyse(numpy.arange(1000))


def test_sine_takes_the_codes_host_times_for_a_rate(tone_file):
    codes = tz4870.load(tone_file).codes
    # Evenly spaced host times, 200 us apart, as a capture's would be.
    times = 10**9 + numpy.arange(codes.size, dtype=numpy.int64) * 200_000
    timed = tz4870.sine(codes, bits=16, times_ns=times)
    assert not any("cycles per sample" in warning for warning in timed["warnings"])
    assert timed["frequency_hz"] == pytest.approx(tz4870.sine(codes, bits=16, period_ms=0.2)["frequency_hz"])
    with pytest.raises(ValueError, match="one host time"):
        tz4870.sine(codes, bits=16, times_ns=times[:-1])


def test_a_record_longer_than_a_sine_takes_is_refused_unread():
    # numpy's zeros are pages never touched: the refusal must not read them.
    codes = numpy.zeros(2**27 + 1, dtype=numpy.int32)
    with pytest.raises(tz4870.AnalysisError) as raised:
        tz4870.sine(codes, bits=16)
    assert raised.value.exit_code == 9
    assert str(raised.value) == (
        "the record holds 134217729 codes, more than the 134217728 a sine analysis takes: analyse a part of "
        "it (one file of a rotated set, or in Python a slice of the codes) or a shorter record")
