"""The figures of analysis_bench computed the way one would with numpy and
scipy, from the same codes: run as numpy_analysis.py linearity|sine FILE, or
numpy_analysis.py noise FILE PERIOD_MS for the figures of `tz4870-cli
analyze --period PERIOD_MS`. FILE holds raw 32-bit codes, or is an HDF5
record (`.h5`, its `codes` read with h5py). Prints the figures, the seconds
taken and the peak memory growth beyond the codes, as analysis_bench does."""
import json
import resource
import sys
import time

import numpy as np
import scipy.fft
import scipy.signal

RATE_HZ = 1e6
BH7 = [0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
       0.01081174209837, 0.00077658482522, 0.00001388721735]
LOBE = 8


def peak_bytes():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024


def linearity(codes):
    first = int(codes.min())
    hits = np.bincount(codes - first)
    n = codes.size
    below = np.concatenate(([0], np.cumsum(hits)))
    # Transitions of codes first+1 .. last-1 and the one above last-1.
    levels = -np.cos(np.pi * below[1:hits.size] / n)
    count = hits.size - 2
    width = np.diff(levels)
    mean = (levels[-1] - levels[0]) / count
    dnl = width / mean - 1
    dnl[hits[1:-1] == 0] = -1
    i = np.arange(levels.size)
    b, a = np.polyfit(i, levels, 1)
    inl = (levels[:-1] - (a + b * i[:-1])) / b
    return {"dnl_min": float(dnl.min()), "dnl_max": float(dnl.max()), "inl_min": float(inl.min()),
            "inl_max": float(inl.max()), "missing": int(np.count_nonzero(hits[1:-1] == 0))}


def noise(codes, rate_hz):
    """The noise figures: Welch's density (Hann, 8192-sample segments
    overlapping by half, each segment's mean removed, one-sided), its mean
    over the bins from fs/L to below fs/2 as an amplitude, and the
    overlapping Allan deviation at octave taus from cumulative sums."""
    n = codes.size
    total = int(codes.sum(dtype=np.int64))
    mean = total / n
    x = codes.astype(np.float64)
    std = float(np.sqrt(np.mean((x - mean) ** 2)))
    _, psd = scipy.signal.welch(x, fs=rate_hz, window="hann", nperseg=min(8192, n), noverlap=min(8192, n) // 2,
                                detrend="constant", scaling="density", return_onesided=True)
    del x
    sums = np.concatenate(([0], np.cumsum(codes, dtype=np.int64)))
    adev = []
    m = 1
    while m <= n // 4:
        # m times the difference of the means of the m codes from j + m and from j.
        steps = (sums[2 * m:] - 2 * sums[m:-m] + sums[:-2 * m]).astype(np.float64) / m
        adev.append([m / rate_hz, float(np.sqrt(np.sum(steps ** 2) / (2 * (n - 2 * m + 1))))])
        m *= 2
    return {"count": int(n), "mean": mean, "std": std, "peak_to_peak": int(codes.max()) - int(codes.min()),
            "noise_density_codes_per_rthz": float(np.sqrt(psd[1:-1].mean())), "adev": adev}


def read_codes(path):
    if path.endswith(".h5"):
        import h5py
        with h5py.File(path, "r") as record:
            return record["codes"][:]
    return np.fromfile(path, dtype=np.int32)


def fit(x, t, omega):
    a = b = 0.0
    for iteration in range(40):
        c = np.cos(omega * t)
        s = np.sin(omega * t)
        if iteration == 0:
            design = np.column_stack((c, s, np.ones_like(t)))
        else:
            design = np.column_stack((c, s, np.ones_like(t), t * (b * c - a * s)))
        solution = np.linalg.lstsq(design, x, rcond=None)[0]
        a, b = solution[0], solution[1]
        if iteration > 0:
            omega += solution[3]
            if abs(solution[3]) * (t[-1] - t[0]) < 1e-7:
                break
    residual = x - (a * np.cos(omega * t) + b * np.sin(omega * t) + solution[2])
    return omega, np.hypot(a, b), np.sqrt(np.mean(residual ** 2))


def sine(codes):
    """IEEE 1241's DFT method, each bin counted once: the one-sided bins
    weighted by the two-sided bins they stand for; the noise's mean per bin
    stands for the bins under the DC and fundamental lobes."""
    n = codes.size
    x = codes.astype(np.float64)
    window = scipy.signal.windows.general_cosine(n, BH7, sym=False)
    power = np.abs(scipy.fft.rfft((x - x.mean()) * window)) ** 2
    bins = power.size
    weight = np.full(bins, 2.0)
    weight[0] = 1.0
    if n % 2 == 0:
        weight[-1] = 1.0
    power_w = power * weight
    taken = np.zeros(bins, dtype=bool)

    def take(centre):
        lo, hi = max(0, centre - LOBE), min(bins - 1, centre + LOBE)
        free = ~taken[lo:hi + 1]
        part, part_weight = power_w[lo:hi + 1][free].sum(), weight[lo:hi + 1][free].sum()
        taken[lo:hi + 1] = True
        return part, part_weight

    peak = 1 + int(np.argmax(power[1:]))
    peak_power = power[peak]
    l, c, r = np.log(power[peak - 1:peak + 2])
    start = peak + 0.5 * (l - r) / (l - 2 * c + r)
    t = np.arange(n) / RATE_HZ
    t -= 0.5 * (t[0] + t[-1])
    omega, amplitude, rms = fit(x, t, 2 * np.pi * start * RATE_HZ / n)
    cycles = omega / (2 * np.pi) / (RATE_HZ / n)
    take(0)
    fundamental, _ = take(int(round(cycles)))
    harmonics, harmonics_weight, largest = 0.0, 0.0, 0.0
    for order in range(2, 10):
        folded = (order * cycles) % n
        folded = n - folded if folded > n / 2 else folded
        h, w = take(int(round(folded)))
        harmonics += h
        harmonics_weight += w
        largest = max(largest, h)
    per_weight = power_w[~taken].sum() / weight[~taken].sum()
    noise = per_weight * n
    return {"frequency_hz": omega / (2 * np.pi), "snr_db": 10 * np.log10(fundamental / noise),
            "thd_db": 10 * np.log10(harmonics / fundamental),
            "sinad_db": 10 * np.log10(fundamental / (harmonics + per_weight * (n - harmonics_weight))),
            "sfdr_db": 10 * np.log10(fundamental / max(largest, power[~taken].max() * fundamental / peak_power)),
            "fit_sinad_db": 20 * np.log10(amplitude / np.sqrt(2) / rms)}


def main():
    mode, path = sys.argv[1], sys.argv[2]
    codes = read_codes(path)
    before = peak_bytes()
    start = time.perf_counter()
    if mode == "noise":
        figures = noise(codes, 1000.0 / float(sys.argv[3]))
    else:
        figures = linearity(codes) if mode == "linearity" else sine(codes)
    if mode != "noise":
        figures = {k: (round(float(v), 6) if isinstance(v, float) else v) for k, v in figures.items()}
    figures.update(seconds=time.perf_counter() - start, growth_bytes=peak_bytes() - before,
                   codes_bytes=codes.nbytes)
    print(json.dumps(figures))


main()
