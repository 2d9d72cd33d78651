"""Capture, log, load and analyse ADC codes from HX814 controllers, numpy arrays out.

The same engine as the tz4870 window and tz4870-cli, for scripts and
notebooks: a capture here reads the codes `tz4870-cli capture` reads, a log
writes the file `tz4870-cli log` writes, and analyze(), linearity() and
sine() give the figures of `tz4870-cli analyze`, `linearity` and `sine`
with --json.

    import tz4870

    tz4870.devices()                      # what `tz4870-cli list` shows
    with tz4870.open() as dev:            # the first controller found
        codes = dev.capture(10000)        # numpy int32
        dev.log("run_1.adc", points=5000, period_ms=0)
    rec = tz4870.load("run_1.adc")        # rec.codes, rec.volts, rec.bits, ...
    figures = tz4870.analyze(rec, period_ms=1)
    dnl = tz4870.linearity(rec)["dnl"]     # (codes, 2) float64: code, LSB
    tone = tz4870.sine(rec, period_ms=1)   # SNR, THD, SINAD, SFDR, ENOB, ...

Several boards together:

    boards = tz4870.open_all()            # a Device per free controller
    codes = tz4870.capture_all(boards, 5000)   # {serial: codes}, read at once

The environment selects the controllers as for the programs:
TZ4870_SIMULATE=1 (or key=value pairs) for the simulated controller,
TZ4870_PORTS for serial ports such as hx814-sim's, TZ4870_DEVICE for the
default device, TZ4870_BAUD for the line rate.

Every failure raises a subclass of tz4870.Error carrying the message
tz4870-cli prints and, as exit_code, the status it exits with:
ConfigurationError (2), NoDeviceError (3), UnsupportedBoardError (4),
DeviceOpenError (5), ReadError (6), DeviceResetError (7), FileError (8),
AnalysisError (9).
"""

import warnings as _warnings

from tz4870 import _tz4870
from tz4870._tz4870 import (
    AnalysisError,
    ConfigurationError,
    Device,
    DeviceOpenError,
    DeviceResetError,
    Error,
    FileError,
    NoDeviceError,
    ReadError,
    Recording,
    UnsupportedBoardError,
    __version__,
)

__all__ = [
    "AnalysisError",
    "ConfigurationError",
    "Device",
    "DeviceOpenError",
    "DeviceResetError",
    "Error",
    "FileError",
    "NoDeviceError",
    "ReadError",
    "Recording",
    "UnsupportedBoardError",
    "analyze",
    "capture_all",
    "devices",
    "linearity",
    "load",
    "open",
    "open_all",
    "sine",
]


def devices():
    """List the devices, as `tz4870-cli list` does (TZ4870_DEVICE is ignored).

    Returns one dict per device: "serial", "description", "port" (the
    device's path; None for a simulated controller), "status" (the third
    column of `tz4870-cli list`: "controller with PART", "controller without
    a supported board", "no controller" or "cannot be opened: REASON"),
    "part" (the converter of a controller with a supported board, else None)
    and, only for a device that cannot be opened, "reason". A device where
    nothing answers takes about three seconds to give up on.
    """
    return _tz4870.devices()


def open(device=None, read_ahead=1):  # noqa: A001 - the module's verb, as in tz4870.open()
    """Open a controller and return a Device.

    device is a serial number as `tz4870-cli list` shows it and --device
    takes; None uses TZ4870_DEVICE, else the first controller nobody holds.
    A controller another Device of this program holds is never opened again
    (its reason names the holder), nor one that another program holds.
    read_ahead (1 to 64) keeps that many sample commands on their way during
    a capture, and during a log at period_ms=0 (untested on hardware; keep 1
    for real controllers). The controller is probed and its board identified
    as `tz4870-cli identify` does; the Device is a context manager:

        with tz4870.open() as dev:
            print(dev.part, dev.bits, dev.volts_per_code)

    Raises NoDeviceError, UnsupportedBoardError, DeviceOpenError or
    DeviceResetError as the CLI exits 3, 4, 5 or 7, ConfigurationError for a
    TZ4870_SIMULATE or TZ4870_BAUD that cannot be used, ValueError for
    arguments out of range.
    """
    return _tz4870.open(device, read_ahead)


def open_all(read_ahead=1):
    """Open every free controller and return a list of Devices.

    One Device per device that devices() lists as "controller with PART", in
    that order, each with a session of its own; a controller another program
    holds (or that cannot be opened now) is left out. Close them when done,
    or use each as a context manager. Raises NoDeviceError when no
    controller is free.
    """
    opened = []
    try:
        for entry in _tz4870.devices():
            if entry["part"] is None:
                continue
            try:
                opened.append(_tz4870.open(entry["serial"], read_ahead))
            except (DeviceOpenError, NoDeviceError, UnsupportedBoardError, DeviceResetError):
                continue
    except BaseException:
        for device in opened:
            device.close()
        raise
    if not opened:
        raise NoDeviceError("No device detected")
    return opened


def capture_all(devices, n, times=False):
    """Read n codes from each Device at the same time and return a dict
    serial -> codes (a numpy int32 array), or serial -> (codes, times) with
    times=True (host times in ns, numpy int64).

    Each board is read on a thread of its own, the interpreter's lock
    released, and every board is reset before any is read, so that their
    first samples come within a round trip of each other; each array is
    exactly what that board's capture(n) would give. The first board (in the
    order given) that fails raises its error, the message starting with its
    serial number; Ctrl+C stops every board.
    """
    return _tz4870.capture_all(list(devices), n, times)


def load(path):
    """Read every code of a data file (.adc) and return a Recording.

    The codes follow the load rules of the programs: at most the count the
    header announces, ending early at END or at the end of the file, nothing
    invented. Raises FileError when the file cannot be read or is not a data
    file.
    """
    return _tz4870.load(path)


def _int32_codes(numpy, codes):
    array = numpy.asarray(codes)
    if array.ndim != 1:
        raise ValueError("codes must be one-dimensional")
    if array.size == 0:
        return numpy.zeros(0, dtype=numpy.int32)
    if array.dtype.kind not in "iu":
        raise TypeError(f"codes must be whole numbers, not {array.dtype}")
    if array.dtype == numpy.int32:
        return numpy.ascontiguousarray(array)
    info = numpy.iinfo(numpy.int32)
    if array.min() < info.min or array.max() > info.max:
        raise ValueError("codes must fit in 32 bits")
    return array.astype(numpy.int32)


def analyze(codes, period_ms=None, bits=None, ref_voltage=None, span=None):
    """Noise figures of codes, exactly as `tz4870-cli analyze --json` gives them.

    codes is any one-dimensional array of whole numbers, or a Recording, whose
    bits, ref_voltage and span are then the defaults (as analyze takes them
    from the file's header); otherwise the defaults are 12 bits, 4.096 V and a
    span of 1. period_ms is the time between samples (0.001 to 3600000).

    Returns a dict with exactly the keys and values of the CLI's JSON, from
    the same analysis and the same printer: count, mean, std (population),
    min, max, peak_to_peak, peak_to_peak_6p6sigma, the resolutions in bits
    (effective, noise-free measured and by 6.6 sigma, the converter's), the
    volts per code and the figures in volts; with period_ms also
    sample_rate_hz, the noise density in codes/sqrt(Hz) and nV/sqrt(Hz), and
    the curves as float64 arrays of rows: "asd" (frequency in Hz,
    codes/sqrt(Hz)), "adev" (tau in s, overlapping Allan deviation in codes)
    and "adev_bounds" (tau, low, high). A figure the codes are too few for is
    None. The curves cover at most the first 2**25 codes (a warning says so).
    Raises ValueError for no codes or an argument out of range, TypeError for
    codes that are not whole numbers.
    """
    import numpy  # here, so that importing tz4870 alone never needs numpy

    if isinstance(codes, Recording):
        bits = codes.bits if bits is None else bits
        ref_voltage = codes.ref_voltage if ref_voltage is None else ref_voltage
        span = codes.span if span is None else span
        codes = codes.codes
    run = _int32_codes(numpy, codes)
    if period_ms is not None and run.size > _tz4870.MOST_HELD_CODES:
        _warnings.warn(
            f"spectrum and Allan deviation over the first {_tz4870.MOST_HELD_CODES} samples", stacklevel=2
        )
    return _tz4870.noise(
        run,
        None if period_ms is None else float(period_ms),
        12 if bits is None else int(bits),
        4.096 if ref_voltage is None else float(ref_voltage),
        1.0 if span is None else float(span),
    )


def _codes_and_bits(numpy, codes, bits):
    """The codes as int32 and the converter's resolution: a Recording's own
    unless bits is given, else bits or the command line's 12."""
    if isinstance(codes, Recording):
        bits = codes.bits if bits is None else bits
        codes = codes.codes
    return _int32_codes(numpy, codes), 12 if bits is None else int(bits)


def linearity(codes_or_recording, input="sine", codes=None, line="best-fit", bits=None):  # noqa: A002
    """DNL and INL by the code-density (histogram) test, as `tz4870-cli linearity --json` gives them.

    codes_or_recording is a Recording (its bits are the converter's) or any
    one-dimensional array of whole numbers recorded with a sine (input="sine")
    or a ramp/triangle (input="ramp") overdriving both ends of the range of
    a converter of bits (default 12). codes=(lo, hi) analyses only those
    codes (both included), which must lie inside the codes hit; the input
    need not then overdrive the range. line is "best-fit" (least squares
    through every transition) or "end-point" for the INL.

    Returns a dict with exactly the keys and values of the CLI's JSON: input,
    samples, codes [lo, hi], dnl_min, dnl_max, inl_min, inl_max,
    missing_codes, hits_per_code, beta_lsb_99, and "dnl" and "inl" as float64
    arrays of rows (code, LSB). Raises AnalysisError (exit_code 9, the CLI's
    message) when the record cannot give the figures, ValueError for an
    argument out of range, TypeError for codes that are not whole numbers.
    """
    import numpy

    run, bits = _codes_and_bits(numpy, codes_or_recording, bits)
    window = None
    if codes is not None:
        lo, hi = codes
        window = (int(lo), int(hi))
    return _tz4870.linearity(run, bits, input, window, line)


def sine(codes_or_recording, period_ms=None, window="bh7", harmonics=9, bits=None):
    """SNR, THD, SINAD, SFDR and ENOB of a sine, as `tz4870-cli sine --json` gives them.

    codes_or_recording is a Recording (its bits give the ENOB at full scale)
    or any one-dimensional array of whole numbers (bits default 12).
    period_ms is the time between samples (0.001 to 3600000); without it the
    frequencies are in cycles per sample and a warning says so. window is
    "bh7" (7-term Blackman-Harris), "rect" (for a whole number of cycles) or
    "hann"; harmonics (2 to 100) is the highest harmonic in THD.

    Returns a dict with exactly the keys and values of the CLI's JSON:
    frequency_hz, amplitude_codes, offset_codes, snr_db, thd_db, sinad_db,
    sfdr_db, enob_bits, enob_fs_bits, fit_sinad_db, fit_enob_bits,
    noise_floor_db, jitter_limit_db (None: the codes hold no times),
    "harmonics" as a float64 array of rows (order, frequency_hz, dbc) and
    warnings, a list of str. At most the first 2**25 codes are analysed (a
    warning says so). Raises AnalysisError (exit_code 9, the CLI's message)
    for fewer than 256 samples, a constant record or no tone, ValueError for
    an argument out of range, TypeError for codes that are not whole numbers.
    """
    import numpy

    run, bits = _codes_and_bits(numpy, codes_or_recording, bits)
    if run.size > _tz4870.MOST_HELD_CODES:
        _warnings.warn(f"analysing the first {_tz4870.MOST_HELD_CODES} samples", stacklevel=2)
    return _tz4870.sine(
        run, bits, None if period_ms is None else float(period_ms), window, int(harmonics)
    )
