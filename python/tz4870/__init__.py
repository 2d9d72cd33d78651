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
    rec = tz4870.load(["run_0001.h5", "run_0002.h5"])  # one record, rec.times_ns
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

import inspect as _inspect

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
    Publisher,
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
    "Publisher",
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


def open(device=None, read_ahead=1, simulate=None):  # noqa: A001 - the module's verb, as in tz4870.open()
    """Open a controller and return a Device.

    device is a serial number as `tz4870-cli list` shows it and --device
    takes; None uses TZ4870_DEVICE, else the first controller nobody holds.
    A controller another Device of this program holds is never opened again
    (its reason names the holder), nor one that another program holds.
    simulate chooses the simulated controllers as TZ4870_SIMULATE would
    ("1", or key=value pairs such as "part=TZ48016C-6;volts=1.25"),
    whatever the environment holds; None leaves the choice to it.
    read_ahead (1 to 64) keeps that many sample commands on their way during
    a capture, and during a log at period_ms=0 (untested on hardware; keep 1
    for real controllers). The controller is probed and its board identified
    as `tz4870-cli identify` does; the Device is a context manager:

        with tz4870.open() as dev:
            print(dev.part, dev.bits, dev.volts_per_code)

    Raises NoDeviceError, UnsupportedBoardError, DeviceOpenError or
    DeviceResetError as the CLI exits 3, 4, 5 or 7, ConfigurationError for a
    TZ4870_SIMULATE (or simulate) or TZ4870_BAUD that cannot be used,
    ValueError for arguments out of range, TypeError for a read_ahead that is
    no number.
    """
    return _tz4870.open(device, read_ahead, simulate)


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
    """Read every code of a data file (.adc, or an HDF5 record .h5) and return a Recording.

    The codes follow the load rules of the programs: at most the count the
    header announces, ending early at END or at the end of the file, nothing
    invented. An HDF5 record gives its codes, times_ns, serial and start_utc
    as well. A list (or tuple) of paths is one record in order, as
    `tz4870-cli analyze` takes several files: a rotated set or separate logs
    of one board, joined. Raises FileError when a file cannot be read or is
    not a data file, or when the files come from different boards.
    """
    if isinstance(path, (list, tuple)):
        return _tz4870.load_set(list(path))
    return _tz4870.load(path)


def _int32_codes(numpy, codes):
    """The codes as a contiguous int32 array: whole numbers of any integer or
    float dtype (numpy.loadtxt gives float64), never cut."""
    array = numpy.asarray(codes)
    if array.ndim != 1:
        raise ValueError("codes must be one-dimensional")
    if array.size == 0:
        return numpy.zeros(0, dtype=numpy.int32)
    if array.dtype.kind == "f":
        if not numpy.all(numpy.isfinite(array)):
            raise ValueError("codes must be whole numbers, not inf or nan")
        fractional = array[array != numpy.floor(array)]
        if fractional.size:
            raise ValueError(f"codes must be whole numbers, not {fractional[0]!r}")
    elif array.dtype.kind not in "iu":
        raise TypeError(f"codes must be whole numbers, not {array.dtype}")
    if array.dtype == numpy.int32:
        return numpy.ascontiguousarray(array)
    info = numpy.iinfo(numpy.int32)
    if array.min() < info.min or array.max() > info.max:
        raise ValueError("codes must fit in 32 bits")
    return array.astype(numpy.int32)


def _times_ns(numpy, times, size):
    if times is None:
        return None
    array = numpy.asarray(times)
    if array.dtype.kind not in "iu" or array.ndim != 1 or array.size != size:
        raise ValueError("times_ns must be an integer array of one host time in nanoseconds for each code")
    return numpy.ascontiguousarray(array, dtype=numpy.int64)


def _docstring(analysis, record):
    lines = [analysis["summary"][:1].upper() + analysis["summary"][1:] + ",",
             f"as `tz4870-cli {analysis['name']} --json` gives it.", ""]
    lines.append(
        f"{record} is a Recording (its converter's bits, reference and span are the\n"
        "defaults, as the command takes them from the file's header) or any\n"
        "one-dimensional array of whole numbers (integers, or floats holding whole\n"
        "numbers as numpy.loadtxt gives them), for which bits= must be given."
    )
    lines.append("")
    lines.append(analysis["description"].rstrip())
    lines.append("")
    lines.append("Parameters (the command's options of the same name):")
    for parameter in analysis["parameters"]:
        choices = "|".join(parameter.get("choices", []))
        kind = f" ({choices})" if choices else ""
        lines.append(f"  {parameter['name']}{kind} [{parameter['option']}]: {parameter['help']}")
    if analysis["takes_times"]:
        lines.append("  times_ns: the host time of each code in nanoseconds (Device.capture(n,")
        lines.append("    times=True) gives them), for a record taken at the host's own times")
    lines.append("")
    lines.append(
        "Returns a dict with exactly the keys and values of the command's JSON, built from\n"
        "the same analysis result; its curves as float64 arrays of rows. Numbers are\n"
        "checked as the command checks them: a value out of range or a fraction where a\n"
        "whole number is needed raises ValueError, a str where a number is needed\n"
        "TypeError."
    )
    if analysis["refusals"]:
        lines.append(f"Raises AnalysisError (exit_code 9) when the record cannot give the figures: {analysis['refusals']}.")
    return "\n".join(lines)


def _analysis_function(analysis):
    """The module's function for one analysis of the engine's registry: its
    signature, docstring and checks all come from the analysis's description."""
    record = analysis["record"]
    parameters = [_inspect.Parameter(record, _inspect.Parameter.POSITIONAL_OR_KEYWORD)]
    for parameter in analysis["parameters"]:
        parameters.append(
            _inspect.Parameter(parameter["name"], _inspect.Parameter.POSITIONAL_OR_KEYWORD, default=parameter["default"])
        )
    if analysis["takes_times"]:
        parameters.append(_inspect.Parameter("times_ns", _inspect.Parameter.KEYWORD_ONLY, default=None))
    signature = _inspect.Signature(parameters)

    def run(*args, **kwargs):
        import numpy  # here, so that importing tz4870 alone never needs numpy

        bound = signature.bind(*args, **kwargs)
        bound.apply_defaults()
        given = dict(bound.arguments)
        codes = given.pop(record)
        times = given.pop("times_ns", None)
        bits, ref, span, period = None, 4.096, 1.0, None
        if isinstance(codes, Recording):
            bits, ref, span, period = codes.bits, codes.ref_voltage, codes.span, codes.period_ms
            codes = codes.codes
        run_codes = _int32_codes(numpy, codes)
        return _tz4870.run_analysis(
            analysis["name"], run_codes, _times_ns(numpy, times, run_codes.size), bits, ref, span, period, given
        )

    run.__name__ = run.__qualname__ = analysis["name"]
    run.__module__ = __name__
    run.__signature__ = signature
    run.__doc__ = _docstring(analysis, record)
    return run


for _analysis in _tz4870.analyses():
    globals()[_analysis["name"]] = _analysis_function(_analysis)
    if _analysis["name"] not in __all__:
        __all__.append(_analysis["name"])
del _analysis
