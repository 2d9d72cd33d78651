"""load and analyze against tz4870-cli analyze --json and export on the
same files."""

import json

import numpy
import pytest
import tz4870
from conftest import run_cli

HEADER = "TZ48016C-6,101\r\nADC,65536,2.5,0.00019073486328125,0.0\r\nChanID,0,0,CH0,0-2.5\r\n0,2.5,0.0,0.0,Volts\r\n"


@pytest.fixture(scope="module")
def noise_file(tmp_path_factory):
    path = tmp_path_factory.mktemp("noise") / "noise_1.adc"
    env = {"TZ4870_SIMULATE": "part=TZ48016C-6;volts=1.25;noise=300;drift=3000;seed=4"}
    run_cli(["log", "-o", str(path), "--points", "4000", "--period", "0"], env)
    return path


def cli_json(path, args):
    return json.loads(run_cli(["analyze", str(path), "--json", *args], {}).stdout)


def same(figures, expected):
    """Equal keys and values, the curves compared as their rows."""
    as_lists = {k: v.tolist() if isinstance(v, numpy.ndarray) else v for k, v in figures.items()}
    return as_lists == expected


OPTIONS = [
    ([], {}),
    (["--period", "1"], {"period_ms": 1}),
    (["--period", "0.25", "--bits", "18", "--ref", "2.5"], {"period_ms": 0.25, "bits": 18, "ref_voltage": 2.5}),
]


@pytest.mark.parametrize("args, kwargs", OPTIONS)
def test_analyze_of_a_recording_is_the_clis_json(noise_file, args, kwargs):
    figures = tz4870.analyze(tz4870.load(noise_file), **kwargs)
    assert same(figures, cli_json(noise_file, args))
    if "period_ms" in kwargs:
        assert figures["asd"].dtype == numpy.float64 and figures["asd"].shape[1] == 2
        assert figures["adev"].shape == (len(figures["adev"]), 2)
        assert figures["adev_bounds"].shape == (len(figures["adev"]), 3)


def test_analyze_of_a_long_recording_in_memory_is_the_clis_streamed_json(tmp_path):
    # 600000 codes: the command streams the file through a temporary copy
    # that its longest averaging times read back, the module analyses the
    # codes where they are; every number is the same, to its last digit.
    n = 600000
    rng = numpy.random.default_rng(11)
    codes = numpy.round(30000 + rng.normal(0, 5, n) + numpy.cumsum(rng.normal(0, 0.1, n))).astype(numpy.int64)
    path = tmp_path / "long.adc"
    path.write_bytes((HEADER + f"{n},1,    ,X\r\n" + "".join(f"{c}\r\n" for c in codes) + "END\r\n").encode())
    figures = tz4870.analyze(tz4870.load(path), period_ms=0.5)
    assert same(figures, cli_json(path, ["--period", "0.5"]))
    assert figures["count"] == n
    assert figures["adev"][-1][0] == (1 << ((n // 4).bit_length() - 1)) * 0.5e-3


def test_analyze_of_plain_codes_takes_the_converter_from_its_arguments(noise_file):
    recording = tz4870.load(noise_file)
    expected = tz4870.analyze(recording, period_ms=1)
    scale = {"bits": recording.bits, "ref_voltage": recording.ref_voltage, "span": recording.span}
    for codes in (recording.codes, recording.codes.astype(numpy.int64), recording.codes.tolist()):
        assert same(tz4870.analyze(codes, period_ms=1, **scale), {k: (
            v.tolist() if isinstance(v, numpy.ndarray) else v) for k, v in expected.items()})
    # With only the resolution, the command's defaults: 4.096 V, a span of 1.
    assert tz4870.analyze(recording.codes, bits=12)["volts_per_code"] == 0.001
    # An array does not say which converter it came from: no 12 bits assumed.
    with pytest.raises(ValueError, match="bits= is needed"):
        tz4870.analyze(recording.codes)
    # Whole codes as floats, as numpy.loadtxt reads a column of them.
    assert same(tz4870.analyze(recording.codes.astype(numpy.float64), period_ms=1, **scale),
                {k: (v.tolist() if isinstance(v, numpy.ndarray) else v) for k, v in expected.items()})


@pytest.mark.parametrize("codes, error", [
    (numpy.full(5, 0.5), ValueError),
    (numpy.array([1.0, numpy.nan]), ValueError),
    (numpy.array(["1", "2"]), TypeError),
    (numpy.zeros((2, 2), dtype=numpy.int32), ValueError),
    (numpy.array([2**31]), ValueError),
    ([True, False], TypeError),
    ([], ValueError),
])
def test_analyze_refuses_what_are_not_codes(codes, error):
    with pytest.raises(error):
        tz4870.analyze(codes, bits=12)


@pytest.mark.parametrize("kwargs", [{"period_ms": 0}, {"period_ms": 1e-310}, {"bits": 11}, {"bits": 12.5},
                                    {"ref_voltage": 11}])
def test_analyze_refuses_what_the_cli_refuses(kwargs):
    with pytest.raises(ValueError):
        tz4870.analyze([1, 2, 3, 4], **{"bits": 12, **kwargs})


# Files that end early, hold a line that is not a number, or run past their
# count: the codes are those the CLI reads from the same file.
FILES = {
    "complete": HEADER + "3,1,    ,X\r\n1\r\n2\r\n3\r\nEND\r\n",
    "end_early": HEADER + "5,1,    ,X\r\n1\r\n2\r\nEND\r\n9\r\n",
    "cut_short": HEADER + "6,1,    ,X\r\n-7\r\n8",
    "not_a_number": HEADER + "3,1,    ,X\r\n5\r\nabc\r\n6\r\n",
    "past_count": HEADER + "2,1,    ,X\r\n4\r\n5\r\n6\r\n7\r\n",
    "lf_only": HEADER.replace("\r\n", "\n") + "2,1,    ,X\n10\n11\nEND\n",
}


@pytest.mark.parametrize("name", FILES)
def test_load_reads_the_codes_the_cli_reads(tmp_path, name):
    path = tmp_path / f"{name}.adc"
    path.write_bytes(FILES[name].encode())
    csv = run_cli(["export", str(path), "-o", str(tmp_path / "codes.csv"), "--units", "counts"], {})
    assert csv.returncode == 0
    rows = (tmp_path / "codes.csv").read_text().splitlines()[1:]
    expected = [int(row.split(",")[1]) for row in rows]
    recording = tz4870.load(path)
    assert recording.codes.dtype == numpy.int32
    assert recording.codes.tolist() == expected
    assert recording.read == len(expected) == len(recording)
    assert recording.announced == int(FILES[name].splitlines()[4].split(",")[0])


def test_load_counts_what_it_could_not_read_as_a_code(tmp_path):
    path = tmp_path / "wild.adc"
    path.write_bytes((HEADER + "5,1,    ,X\r\n7\r\n99999999999\r\nabc\r\n-40000\r\n32767\r\nEND\r\n").encode())
    recording = tz4870.load(path)
    assert recording.codes.tolist() == [7, 2**31 - 1, 0, -40000, 32767]
    assert (recording.not_numbers, recording.out_of_range) == (1, 2)
    cli = run_cli(["stats", str(path)], {})
    assert "2 codes out of range -32768 to 32767, read as written" in cli.stderr.decode()


def test_load_reads_the_header(noise_file):
    recording = tz4870.load(noise_file)
    assert (recording.part, recording.bits, recording.span) == ("TZ48016C-6", 16, 5.0)
    assert recording.ref_voltage == 4.096 and recording.volts_per_code == 5 * 4.096 / 65536
    assert recording.volts.tolist() == (recording.codes * recording.volts_per_code).tolist()
    assert cli_json(noise_file, [])["count"] == recording.read == recording.announced == 4000


@pytest.mark.parametrize("content", [None, b"hello\r\n"])
def test_load_raises_file_error_with_the_clis_message(tmp_path, content):
    path = tmp_path / "bad.adc"
    if content is not None:
        path.write_bytes(content)
    cli = run_cli(["analyze", str(path)], {}, check=False)
    with pytest.raises(tz4870.FileError) as raised:
        tz4870.load(path)
    assert raised.value.exit_code == cli.returncode == 8
    assert "tz4870-cli analyze: " + str(raised.value) == cli.stderr.decode().strip()
