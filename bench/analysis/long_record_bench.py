"""The analyses of long records, run by long_record_bench.sh: `tz4870-cli
analyze --period` of a noise record and `tz4870-cli linearity` of a sine
overdriving a 16-bit converter, each of 1M and 5M codes (HDF5), 5M codes
(text) and N codes (HDF5, 100M unless --codes says otherwise), every run in
a fresh process (the fastest of three, and the highest peak of them); its
wall seconds and peak resident memory are the child's own, taken by wait4
in a small process that starts it. numpy/scipy compute the same figures from
the 5M file beside it, and both sets are compared where both give them.

Exits 1, after a "MISSED: ..." line for each, when the N-code run peaks over
256 MB, takes more than 1.5 times the time per code of the 5M run (when
longer than it), or is not over every code (the count, and the Allan
deviation's last octave within N/4), or a figure differs (from numpy's, or
between the HDF5 and text files of the same codes); 2 when the records cannot be made or an analysis fails."""
import argparse
import json
import os
import shutil
import subprocess
import sys
import time

PYTHON = "/usr/bin/python3"
HERE = os.path.dirname(os.path.abspath(__file__))
MB = 1 << 20
RSS_LIMIT = 256 * MB
TIME_RATIO_LIMIT = 1.5
# One code: 4 bytes of code and 8 of time in the HDF5 record (analyze reads
# a record's older codes again where they lie, with no copy of its own).
DISK_BYTES_PER_CODE = 12
PERIOD_MS = "0.001"  # the generator's 1 MHz
# The fastest of three runs of each: the machine's other work only ever adds time.
ROUNDS = 3


# Starts one child and writes its wall seconds, peak resident kilobytes and
# exit status to the file argv[1]. A fresh, small interpreter: a child's peak
# counts the memory of the process it was spawned from until its exec, and
# this one's is below any analysis's.
MEASURE = """
import os, sys, time
start = time.perf_counter()
pid = os.posix_spawn(sys.argv[2], sys.argv[2:], os.environ)
_, status, usage = os.wait4(pid, 0)
seconds = time.perf_counter() - start
with open(sys.argv[1], "w") as result:
    result.write(f"{seconds} {usage.ru_maxrss} {os.waitstatus_to_exitcode(status)}")
"""


def run(command, output_path):
    """Wall seconds, peak resident bytes and stderr of one child."""
    measured = output_path + ".measured"
    with open(output_path, "wb") as output, open(output_path + ".err", "wb+") as errors:
        subprocess.run([PYTHON, "-c", MEASURE, measured, *command], stdout=output, stderr=errors, check=True)
        errors.seek(0)
        message = errors.read().decode(errors="replace").strip()
    with open(measured, encoding="utf-8") as result:
        seconds, peak_kb, status = result.read().split()
    if int(status) != 0:
        raise RuntimeError(f"{' '.join(command)} exited {status}: {message}")
    return float(seconds), int(peak_kb) * 1024, message


def label(codes):
    return f"{codes / 1e6:g}M"


class Bench:
    def __init__(self, build, work, codes):
        self.cli = os.path.join(build, "tools", "cli", "tz4870-cli")
        self.generator = os.path.join(build, "bench", "analysis", "long_record_generator")
        self.work = work
        self.codes = codes
        self.missed = []

    def generate(self, kind, codes, suffix):
        path = os.path.join(self.work, f"{kind}_{label(codes)}{suffix}")
        start = time.perf_counter()
        subprocess.run([self.generator, kind, str(codes), path], check=True)
        return path, time.perf_counter() - start

    def analyse(self, command, path):
        """The fastest of ROUNDS runs of the analysis of `path`, the highest
        peak of them, its stderr and its figures."""
        output = os.path.join(self.work, "out.json")
        runs = [run(command + [path], output) for _ in range(ROUNDS)]
        with open(output, encoding="utf-8") as text:
            figures = json.load(text)
        return min(r[0] for r in runs), max(r[1] for r in runs), runs[-1][2], figures

    def numpy(self, mode, path, *extra):
        output = os.path.join(self.work, "numpy.json")
        seconds, peak, _ = run([PYTHON, os.path.join(HERE, "numpy_analysis.py"), mode, path, *extra], output)
        with open(output, encoding="utf-8") as text:
            return seconds, peak, json.load(text)

    def compare(self, what, ours, theirs, keys, printed=0.0):
        """Prints both values of each key; a relative difference beyond 1e-5
        (and beyond `printed`, what rounding to the printed digits leaves) is
        a fault of one of them."""
        for key in keys:
            a, b = ours(key), theirs(key)
            if a is None or b is None:
                agrees = a is b
            else:
                agrees = abs(a - b) <= printed + 1e-5 * max(abs(a), abs(b))
            print(f"  {key}: {a} / {b}{'' if agrees else '  DIFFERS'}")
            if not agrees:
                self.missed.append(f"{what}: {key} {a} against {b}")

    def measure(self, kind, command):
        sizes = [(1_000_000, ".h5"), (5_000_000, ".h5"), (5_000_000, ".adc"), (self.codes, ".h5")]
        rows = []
        kept = {}
        for codes, suffix in sizes:
            path, made = self.generate(kind, codes, suffix)
            seconds, peak, message, figures = self.analyse(command, path)
            rows.append((codes, suffix, seconds, peak, message, made))
            last = figures
            if codes == 5_000_000:
                kept[suffix] = (path, figures)
                if suffix == ".h5":
                    continue
            os.remove(path)
        return rows, kept, last

    def report(self, title, rows):
        base = next(r for r in rows if r[0] == 5_000_000 and r[1] == ".h5")
        base_ns = base[2] / base[0] * 1e9
        # The time of the codes beyond the first million, without what starting
        # the program and reading a record's head take.
        first = rows[0]
        print(title)
        print(f"  {'codes':>13} {'file':>5} {'seconds':>8} {'ns/code':>8} {'peak RSS':>10} {'ns/code vs 5M':>14}"
              f" {'ns/code beyond 1M':>18}")
        for codes, suffix, seconds, peak, message, made in rows:
            ns = seconds / codes * 1e9
            beyond = f"{(seconds - first[2]) / (codes - first[0]) * 1e9:>18.2f}" if codes > first[0] else " " * 18
            print(f"  {codes:>13,} {suffix:>5} {seconds:>8.3f} {ns:>8.2f} {peak / MB:>7.1f} MB {ns / base_ns:>13.2f}x"
                  f" {beyond}   (made in {made:.1f} s)")
            if message:
                print(f"      stderr: {message.splitlines()[0]}")
        codes, _, seconds, peak, _, _ = rows[-1]
        ratio = seconds / codes * 1e9 / base_ns
        if peak > RSS_LIMIT:
            self.missed.append(f"{title.split(' ')[0]} of {codes:,} codes peaks at {peak / MB:.1f} MB, "
                               f"over {RSS_LIMIT // MB} MB")
        # Below 5M the program's start outweighs the codes: a quick run's time
        # per code says nothing of flatness.
        if codes > 5_000_000 and ratio > TIME_RATIO_LIMIT:
            self.missed.append(f"{title.split(' ')[0]} of {codes:,} codes takes {ratio:.2f}x the time per code "
                               f"of 5M, over {TIME_RATIO_LIMIT}x")

    def noise(self):
        command = [self.cli, "analyze", "--period", PERIOD_MS, "--json"]
        rows, kept, last = self.measure("noise", command)
        self.report(f"analyze --period {PERIOD_MS} (20-bit TZ48076C-1, about 3 codes of noise)", rows)
        # The Allan deviation over every code reaches the last octave within N/4.
        octave = 1 << ((self.codes // 4).bit_length() - 1)
        reached = round(last["adev"][-1][0] * 1000 / float(PERIOD_MS)) if last.get("adev") else 0
        if last["count"] != self.codes or reached != octave:
            self.missed.append(f"analyze of {self.codes:,} codes is not over every code: count {last['count']:,}, "
                               f"Allan deviation up to {reached:,} codes a mean, not {octave:,}")
        path, ours = kept[".h5"]
        seconds, peak, theirs = self.numpy("noise", path, PERIOD_MS)
        os.remove(path)
        print(f"  numpy/scipy of the 5M file: {seconds:.3f} s, {peak / MB:.1f} MB peak "
              f"(tz4870 {seconds / next(r[2] for r in rows if r[0] == 5_000_000):.1f}x faster)")
        if [tau for tau, _ in ours["adev"]] != [tau for tau, _ in theirs["adev"]]:
            self.missed.append("analyze against numpy: the Allan deviation's taus differ")
        # A few Allan points: the first two, the middle one, the last.
        count = len(ours["adev"])
        adev = {f"adev at {ours['adev'][i][0]:g} s": i for i in sorted({0, 1, count // 2, count - 1}) if count}

        def figure(figures):
            return lambda key: figures["adev"][adev[key]][1] if key in adev else figures[key]

        print("  figures, tz4870 / numpy:")
        self.compare("analyze against numpy", figure(ours), figure(theirs),
                     ["count", "mean", "std", "peak_to_peak", "noise_density_codes_per_rthz"] + list(adev))
        self.same_figures("analyze", kept[".adc"][1], ours)

    def linearity(self):
        command = [self.cli, "linearity", "--json"]
        rows, kept, last = self.measure("linearity", command)
        self.report("linearity (16-bit TZ48016C-6, a sine overdriving it)", rows)
        if last["samples"] != self.codes:
            self.missed.append(f"linearity of {self.codes:,} codes took {last['samples']:,} of them")
        path, ours = kept[".h5"]
        seconds, peak, theirs = self.numpy("linearity", path)
        os.remove(path)
        print(f"  numpy of the 5M file: {seconds:.3f} s, {peak / MB:.1f} MB peak "
              f"(tz4870 {seconds / next(r[2] for r in rows if r[0] == 5_000_000):.1f}x faster)")
        print("  figures, tz4870 / numpy:")
        names = {"missing": "missing_codes"}
        self.compare("linearity against numpy",
                     lambda k: len(ours["missing_codes"]) if k == "missing" else ours[names.get(k, k)],
                     lambda k: theirs[k], ["dnl_min", "dnl_max", "inl_min", "inl_max", "missing"], printed=1e-6)
        self.same_figures("linearity", kept[".adc"][1], ours)

    def same_figures(self, command, text, hdf):
        """The text and HDF5 files hold the same codes: every figure is the same."""
        if text != hdf:
            differing = sorted(k for k in set(text) | set(hdf) if text.get(k) != hdf.get(k))
            print(f"  the 5M text and HDF5 files give different figures: {', '.join(differing)}")
            self.missed.append(f"{command} of the 5M text and HDF5 files differ in {', '.join(differing)}")
        else:
            print("  the 5M text and HDF5 files give the same figures")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--codes", type=int, default=100_000_000)
    args = parser.parse_args()
    if args.codes < 1_000_000:
        parser.error("--codes must be at least 1000000")
    need = args.codes * DISK_BYTES_PER_CODE
    free = shutil.disk_usage(args.work).free
    if free < need:
        print(f"long_record_bench: {args.work} has {free / 1e9:.1f} GB free; "
              f"{args.codes:,} codes need {need / 1e9:.1f} GB", file=sys.stderr)
        return 2
    bench = Bench(args.build, args.work, args.codes)
    try:
        bench.noise()
        bench.linearity()
    except (RuntimeError, subprocess.CalledProcessError) as error:
        print(f"long_record_bench: {error}", file=sys.stderr)
        return 2
    for reason in bench.missed:
        print(f"MISSED: {reason}")
    return 1 if bench.missed else 0


sys.exit(main())
