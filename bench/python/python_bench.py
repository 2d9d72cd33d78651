#!/usr/bin/python3
"""The tz4870 module against tz4870-cli and against numpy/scipy, run by hand:

    bench/python/python_bench.py [--build build] [--rounds 5] [--codes 5000000]
                                 [--only capture|analysis|linearity]

1. capture(20000) through hx814-sim against `tz4870-cli capture -n 20000`,
   each run whole (open, reset, read) from a fresh simulator with the same
   seed: the CLI's time over the module's (target at least 0.95).
2. load + analyze of a 5,000,000-code file against
   `tz4870-cli analyze FILE --period 1 --json`: the module's time over the
   CLI's (target at most 1.2); and against numpy/scipy computing the same
   figures from the same file (the module's time over theirs; target below 1).

Rounds alternate between the contenders; medians are reported, since the
machine's load drifts.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def simulator(sim, configuration):
    process = subprocess.Popen([sim, configuration], stdout=subprocess.PIPE, text=True)
    return process, process.stdout.readline().strip()


def stop(process):
    process.terminate()
    process.wait(timeout=15)
    process.stdout.close()


def bench_capture(tz4870, cli, sim, rounds, count):
    config = "part=TZ48018C-8;seed=7"
    cli_times, py_times = [], []

    def by_cli():
        process, path = simulator(sim, config)
        env = dict(os.environ, TZ4870_PORTS=path)
        started = time.perf_counter()
        printed = subprocess.run([cli, "capture", "-n", str(count)], env=env, capture_output=True, check=True).stdout
        cli_times.append(time.perf_counter() - started)
        stop(process)
        return [int(c) for c in printed.split()]

    def by_module():
        process, path = simulator(sim, config)
        os.environ["TZ4870_PORTS"] = path
        started = time.perf_counter()
        with tz4870.open() as dev:
            codes = dev.capture(count)
        py_times.append(time.perf_counter() - started)
        stop(process)
        return codes.tolist()

    for round_ in range(rounds):
        # Each goes first in every other round, so that neither always meets
        # the machine as the other left it.
        first, second = (by_cli, by_module) if round_ % 2 == 0 else (by_module, by_cli)
        assert first() == second(), "the codes differ"
    cli_median, py_median = statistics.median(cli_times), statistics.median(py_times)
    print(f"capture({count}) via hx814-sim: CLI {cli_median:.3f} s, module {py_median:.3f} s, "
          f"CLI/module {cli_median / py_median:.3f} (target >= 0.95)")


def write_codes(path, count):
    import numpy

    rng = numpy.random.default_rng(4)
    codes = numpy.round(32768 + rng.normal(0, 12, count) + numpy.linspace(0, 40, count)).astype(numpy.int32)
    header = ("TZ48016C-6,101\r\nADC,65536,4.096,0.0003125,0.0\r\nChanID,0,0,CH0,0-4.096\r\n"
              f"0,4.096,0.0003125,0.0,Volts\r\n{count},1,    ,X\r\n")
    with open(path, "w", newline="") as out:
        out.write(header)
        out.write("\r\n".join(map(str, codes.tolist())))
        out.write("\r\nEND\r\n")


def numpy_scipy_figures(path, period_ms, bits, volts_per_code):
    """The same figures with numpy and scipy: the codes parsed by numpy,
    Welch's density by scipy.signal, the overlapping Allan deviation from a
    cumulative sum."""
    import numpy
    from scipy import signal

    with open(path, "rb") as source:
        text = source.read().decode("ascii")
    lines = text.split("\n", 5)
    announced = int(lines[4].split(",")[0])
    body = lines[5]
    end = body.find("END")
    codes = numpy.fromstring(body[: end if end >= 0 else len(body)], dtype=numpy.int64, sep=" ")[:announced]
    n = codes.size
    mean = codes.mean()
    std = codes.std()
    low, high = int(codes.min()), int(codes.max())
    figures = {
        "count": n, "mean": mean, "std": std, "min": low, "max": high, "peak_to_peak": high - low,
        "effective_resolution_bits": bits - numpy.log2(std) if std > 0 else bits,
        "noise_free_resolution_bits": bits - numpy.log2(high - low) if high > low else bits,
        "mean_volts": mean * volts_per_code, "std_volts": std * volts_per_code,
    }
    fs = 1000.0 / period_ms
    length = 16
    while length * 2 <= n // 4 and length < 8192:
        length *= 2
    freqs, psd = signal.welch(codes.astype(float), fs=fs, window="hann", nperseg=length, noverlap=length // 2,
                              detrend="constant", scaling="density")
    asd = numpy.sqrt(psd[1:-1])
    figures["asd"] = numpy.column_stack([freqs[1:-1], asd])
    figures["noise_density_codes_per_rthz"] = numpy.sort(asd)[asd.size // 2]
    sums = numpy.concatenate([[0], numpy.cumsum(codes)])
    adev = []
    m = 1
    while m <= n // 4:
        means = (sums[m:] - sums[:-m]) / m
        differences = means[m:] - means[:-m]
        adev.append((m / fs, numpy.sqrt(numpy.mean(differences**2) / 2)))
        m *= 2
    figures["adev"] = numpy.array(adev)
    return figures


def bench_analysis(tz4870, cli, rounds, count):
    import json

    import numpy
    from scipy import signal  # noqa: F401 - imported before the clock starts, as a notebook has it

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "long.adc")
        write_codes(path, count)
        cli_times, py_times, np_times = [], [], []
        for _ in range(rounds):
            started = time.perf_counter()
            printed = subprocess.run([cli, "analyze", path, "--period", "1", "--json"], capture_output=True,
                                     check=True).stdout
            cli_times.append(time.perf_counter() - started)

            started = time.perf_counter()
            figures = tz4870.analyze(tz4870.load(path), period_ms=1)
            py_times.append(time.perf_counter() - started)

            started = time.perf_counter()
            reference = numpy_scipy_figures(path, 1, 16, 5 * 4.096 / 65536)
            np_times.append(time.perf_counter() - started)
        expected = json.loads(printed)
        assert {k: v.tolist() if hasattr(v, "tolist") else v for k, v in figures.items()} == expected
        for key in ("mean", "std"):
            assert abs(reference[key] - figures[key]) <= 1e-6 * abs(figures[key]), key
        assert numpy.allclose(reference["adev"], figures["adev"], rtol=1e-6)
        assert numpy.allclose(reference["asd"], figures["asd"], rtol=1e-6)
    cli_median, py_median, np_median = (statistics.median(t) for t in (cli_times, py_times, np_times))
    print(f"load + analyze of {count} codes: CLI {cli_median:.3f} s, module {py_median:.3f} s, "
          f"numpy/scipy {np_median:.3f} s")
    print(f"  module/CLI {py_median / cli_median:.3f} (target <= 1.2), "
          f"module/numpy-scipy {py_median / np_median:.3f} (target < 1)")


def write_sine_codes(path, count):
    """A 20-bit converter (two's complement) fed a sine that overdrives both ends."""
    import numpy

    rng = numpy.random.default_rng(5)
    phase = 2 * numpy.pi * 0.1234567 * numpy.arange(count) + rng.uniform(0, 0.001, count)
    codes = numpy.clip(numpy.round(530000 * numpy.sin(phase) + rng.normal(0, 2, count)), -524288, 524287)
    codes = codes.astype(numpy.int32)
    header = ("TZ48078C-1,101\r\nADC,1048576,5.0,9.5367431640625e-06,0.0\r\nChanID,0,0,CH0,0-5.0\r\n"
              f"0,5.0,9.5367431640625e-06,0.0,Volts\r\n{count},1,    ,X\r\n")
    with open(path, "w", newline="") as out:
        out.write(header)
        out.write("\r\n".join(map(str, codes.tolist())))
        out.write("\r\nEND\r\n")
    return codes


def bench_linearity(tz4870, cli, rounds, count):
    import json

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "lin20.adc")
        codes = write_sine_codes(path, count)
        cli_times, py_times = [], []
        for round_ in range(rounds):
            def by_cli():
                started = time.perf_counter()
                printed = subprocess.run([cli, "linearity", path, "--json"], capture_output=True, check=True).stdout
                cli_times.append(time.perf_counter() - started)
                return printed

            def by_module():
                started = time.perf_counter()
                figures = tz4870.linearity(codes, bits=20)
                py_times.append(time.perf_counter() - started)
                return figures

            if round_ % 2 == 0:
                printed, figures = by_cli(), by_module()
            else:
                figures, printed = by_module(), by_cli()
        expected = json.loads(printed)
        assert {k: v.tolist() if hasattr(v, "tolist") else v for k, v in figures.items()} == expected
    cli_median, py_median = statistics.median(cli_times), statistics.median(py_times)
    print(f"linearity of {count} 20-bit codes: CLI (whole run) {cli_median:.3f} s, module {py_median:.3f} s, "
          f"module/CLI {py_median / cli_median:.3f} (target <= 1.5)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "..", "build"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--codes", type=int, default=5_000_000)
    parser.add_argument("--capture", type=int, default=20000)
    parser.add_argument("--linearity-codes", type=int, default=4_000_000)
    parser.add_argument("--only", choices=["capture", "analysis", "linearity"])
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    sys.path.insert(0, os.path.join(build, "python"))
    import tz4870

    for name in [n for n in os.environ if n.startswith("TZ4870_")]:
        del os.environ[name]
    cli = os.path.join(build, "tools", "cli", "tz4870-cli")
    sim = os.path.join(build, "tools", "hx814-sim", "hx814-sim")
    if args.only in (None, "capture"):
        bench_capture(tz4870, cli, sim, args.rounds, args.capture)
    if args.only in (None, "analysis"):
        bench_analysis(tz4870, cli, args.rounds, args.codes)
    if args.only in (None, "linearity"):
        bench_linearity(tz4870, cli, args.rounds, args.linearity_codes)


if __name__ == "__main__":
    main()
