// The compiled half of the tz4870 package: the engine's devices, captures,
// logs, data files and noise figures. tz4870/__init__.py is the interface a
// script imports; it re-exports what is here.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include "python/AnalysisDicts.h"
#include "python/CaptureAll.h"
#include "python/DataRecording.h"
#include "python/Device.h"
#include "python/DeviceList.h"
#include "python/Errors.h"
#include "python/Publisher.h"
#include "python/Text.h"

namespace py = pybind11;
using namespace py::literals;

namespace tz4870::python {

namespace {

// Device has no py::init, so calling Device() from Python raises TypeError and a script gets one
// from open. The lambda behind __enter__ must name Device& as its return type: deduced, it would
// return by value, whereas a reference to an object Python already holds is found among pybind11's
// registered instances and comes back as the same Python object. __exit__ ignores the exception
// details it is passed and returns None, so an exception raised in the with block carries on after
// Close. No method here has a call guard, so each is entered with the interpreter's lock held.
void BindDevice(py::module_& m) {
    py::class_<Device>(m, "Device", R"(A controller opened with tz4870.open().

Use it as a context manager, or call close() when done; the controller is
released either way. The properties describe the converter on the board as
the controller reported it when it was opened, and still do once the device
is closed. One call at a time uses the
controller; a call from another thread waits for it.)")
        .def_property_readonly("part", &Device::Part, "The converter's part name, e.g. 'TZ48016C-6'.")
        .def_property_readonly("bits", &Device::Bits, "The converter's resolution in bits.")
        .def_property_readonly("ref_voltage", &Device::RefVoltage,
                               "The reference voltage the board is built with, in volts.")
        .def_property_readonly("span", &Device::Span,
                               "The converter's input span as a multiple of the reference.")
        .def_property_readonly("volts_per_code", &Device::VoltsPerCode,
                               "What one code is worth in volts: span x ref_voltage / 2**bits.")
        .def_property_readonly("serial", &Device::Serial,
                               "The device's serial number, as tz4870.devices() and --device name it.")
        .def_property_readonly("read_ahead", &Device::ReadAhead,
                               "Sample commands kept on their way (1: one command, one reply).")
        .def_property_readonly("closed", &Device::Closed, "True once close() has been called.")
        .def("capture", &Device::Capture, "n"_a, "times"_a = false,
             R"(Read n samples, as `tz4870-cli capture -n N` does: the controller is reset
as a collection run resets it, then n codes are read in order.

Returns a numpy int32 array of n codes or, with times=True, a tuple
(codes, times_ns) whose int64 array holds the host's monotonic time of each
reply in nanoseconds. The interpreter's lock is released while the
controller is waited on. Ctrl+C (KeyboardInterrupt) stops the capture within
half a second; the device stays usable. Raises ReadError when a reply is bad
or the controller is gone, DeviceResetError when it cannot be reset.)")
        .def(
            "log",
            [](Device& device, const std::filesystem::path& path, py::object points, py::object durationS,
               py::object periodMs, py::object progress, py::object refVoltage, bool force,
               std::optional<std::string> publish, std::optional<std::string> mqttCa,
               std::optional<std::string> mqttPasswordFile, int mqttLingerS) {
                // The initialisers follow the order of LogRequest, not that of the lambda:
                // progress moves behind ref_voltage and force. Four neighbours arrive as the same
                // type, py::object, so the compiler may not notice two of them swapped. They go in
                // unconverted, which keeps None apart from a number. PublishOptionsOf runs while
                // the request is being built, so a linger out of range raises before Log is
                // called. It runs only when publish is given: mqtt_linger_s=5000 raises ValueError
                // with publish set and is not looked at without it.
                LogRequest request{
                    path,
                    std::move(points),
                    std::move(durationS),
                    std::move(periodMs),
                    std::move(refVoltage),
                    force,
                    std::move(progress),
                    publish ? std::optional(PublishOptionsOf(*publish, mqttCa, mqttPasswordFile, mqttLingerS))
                            : std::nullopt};
                return device.Log(request);
            },
            "path"_a, "points"_a = py::none(), "duration_s"_a = py::none(), "period_ms"_a = 100,
            "progress"_a = py::none(), "ref_voltage"_a = py::none(), "force"_a = false,
            "publish"_a = py::none(), "mqtt_ca"_a = py::none(), "mqtt_password_file"_a = py::none(),
            "mqtt_linger_s"_a = 10,
            R"(Log samples to a data file, exactly as `tz4870-cli log` does: the same
header announcing the points, one code per line with CR LF, END at the end;
or, for a path ending in .h5, an HDF5 record with each code's host time
(codes, times_ns, the board and run as attributes, complete once ended).

points (0 to 100000000000, default 100; a text log at most 2147483647) or
duration_s (seconds, to the millisecond, at most 30 days; points = duration
/ period, which needs a period of at least 1 ms) says how many; period_ms
(whole milliseconds, 0 to 1000, default 100) is the pause between samples.
ref_voltage (above 0, at most 10.5 volts) goes into the header (default the
board's). Numbers are taken as the command takes them: 12.5 points or
period_ms='1' are refused (ValueError, TypeError), never cut. An existing
file is refused with FileError unless force=True; a folder, a pipe or a
device always.
progress(written, total) is called on this thread about every 15 ms; calling
this device from it (capture, log, close) raises RuntimeError, the device being
busy with the log, which then ends as on any exception from the callback.

Returns the run's summary as `tz4870-cli log --json` prints it, a dict:
points (written), seconds (from the first to the last), ms_per_point (the
spacing the points really had, the period an analysis needs; None below two
points) and message ("Logging complete."). Ctrl+C (KeyboardInterrupt) ends the
run as the Cancel button does: the file keeps every sample read, without
END, and the KeyboardInterrupt says "Logging cancelled: N of M points ...".
A hardware error ends the file with END and raises ReadError or
DeviceResetError ("Logging ended early: N of M points ..."); a file that
cannot be written raises FileError.

publish='mqtt://[user@]host[:port][/prefix]' (or mqtts://) also publishes the
run to an MQTT broker exactly as `tz4870-cli log --publish` does; mqtt_ca
names the certificate authorities for mqtts (default the system's),
mqtt_password_file the file whose first line is the password (default
TZ4870_MQTT_PASSWORD; never an argument), mqtt_linger_s (0 to 3600, default
10) how long the end waits for the broker to take what is queued. A bad address raises ValueError; an
unreadable password file or a refused login raises FileError before anything
is logged. The broker being slow or away never changes the run: the dict
gains "publish", {url, dropped_codes, unacknowledged, message}, message None
when everything reached the broker, else said by a RuntimeWarning too.)")
        .def("close", &Device::Close, "Release the controller. Further calls raise ValueError.")
        .def("__enter__", [](Device& device) -> Device& { return device; })
        .def("__exit__", [](Device& device, const py::args&) { device.Close(); })
        .def("__repr__", [](const Device& device) {
            // The explicit std::string keeps both returns of one type, as the lambda's deduced
            // return type requires. An open device with serial 123 and part TZ48016C-6 shows as
            // tz4870.Device 123 TZ48016C-6, a closed one without either.
            if (device.Closed()) return std::string("<tz4870.Device closed>");
            return "<tz4870.Device " + device.Serial() + " " + device.Part() + ">";
        });
}

// Both close and __exit__ go through Finish, which keeps its result, so calling close() inside a
// with block and then leaving the block finishes once. __exit__ drops the dict and returns None,
// so an exception from the block is not swallowed. When the device and the publisher share one
// with statement, Python leaves them in reverse order, and the publisher finishes while the device
// is still open. As with Device, __enter__ names a reference as its return type; Publisher cannot
// be copied, so returning it by value would not compile.
void BindPublisher(py::module_& m) {
    py::class_<Publisher>(m, "Publisher", R"(A device published to an MQTT broker while it is open, as
`tz4870-cli monitor --publish` publishes: every capture and log of the device
goes to the broker on a thread of its own, never at the run's expense.

    with tz4870.open() as dev, tz4870.Publisher("mqtt://broker.lab/lab-a", dev):
        dev.log("run.adc", points=3000)

url, mqtt_ca, mqtt_password_file and mqtt_linger_s are those of
Device.log(publish=...), raising as it does; close() (or leaving the with
block) waits up to mqtt_linger_s for the broker, signs the station off and
returns {url, dropped_codes, unacknowledged, message}, message None when
everything reached the broker, else said by a RuntimeWarning too.)")
        .def(py::init([](const std::string& url, const Device& device, std::optional<std::string> mqttCa,
                         std::optional<std::string> mqttPasswordFile, int mqttLingerS) {
                 // Publisher cannot be copied, so the factory returns a unique_ptr, which the
                 // Python object takes over as its holder. The publisher is started on the
                 // device's own session, so the device must outlive it: keep_alive ties argument 3
                 // to argument 1, where 1 is the new Publisher, 2 the url and 3 the device. Those
                 // numbers have to change if the arguments are reordered.
                 return std::make_unique<Publisher>(
                     PublishOptionsOf(url, mqttCa, mqttPasswordFile, mqttLingerS), device.PublishedSession());
             }),
             "url"_a, "device"_a, "mqtt_ca"_a = py::none(), "mqtt_password_file"_a = py::none(),
             "mqtt_linger_s"_a = 10, py::keep_alive<1, 3>())
        .def_property_readonly("url", &Publisher::Url, "The broker's address as shown, without a password.")
        .def("close", &Publisher::Finish, "Stop publishing; returns what did not reach the broker.")
        .def("__enter__", [](Publisher& publisher) -> Publisher& { return publisher; })
        .def("__exit__", [](Publisher& publisher, const py::args&) { publisher.Finish(); });
}

// No constructor is bound, so a script cannot build a Recording itself, and the read-only
// attributes cannot be assigned. part goes through TextOf because pybind11's own string conversion
// is strict and would raise on bytes that are not UTF-8. volts and volts_per_code are worked out
// at each access, so a script that needs volts repeatedly does better to keep the array. __len__
// gives the codes read, not the count announced, and Python also uses it for truth: a recording
// without codes counts as false in an if.
void BindRecording(py::module_& m) {
    py::class_<DataRecording>(m, "Recording", R"(A data file read by tz4870.load().

codes holds every code the file holds, read by the rules of Load Data (at
most the count the header announces, ending early at END or the end of the
file, a line that is not a number read as 0, a number outside the
converter's codes read as the nearer end of them) without its 30000-sample
window; nothing is invented for a log cut short. The converter comes from
the header, else a 12-bit part with a span of 1 at 4.096 V.)")
        .def_readonly("codes", &DataRecording::codes, "The codes, a numpy int32 array.")
        .def_readonly("times_ns", &DataRecording::timesNs,
                      "The host's monotonic time of each code in ns, a numpy int64 array (the record's own,\n"
                      "not a copy); empty for a text file, which keeps no times.")
        .def_readonly("period_ms", &DataRecording::periodMs,
                      "The mean interval between the samples by their host times, in ms (each file's own\n"
                      "intervals: a pause between separate logs counts in none); None without times. The\n"
                      "analyses take it when no period_ms is given, as tz4870-cli does.")
        .def_readonly("serial", &DataRecording::serial,
                      "The controller's serial number (an HDF5 record's); empty for a text file.")
        .def_readonly("start_utc", &DataRecording::startUtc,
                      "When the run started, ISO 8601 UTC (an HDF5 record's); empty for a text file.")
        .def_readonly("announced", &DataRecording::announced, "The count the header announces.")
        .def_readonly("read", &DataRecording::read, "How many codes the file holds (len(codes)).")
        .def_readonly("not_numbers", &DataRecording::notNumbers,
                      "How many code lines were not a number, read as 0.")
        .def_readonly("out_of_range", &DataRecording::outOfRange,
                      "How many codes lay outside the converter's codes the header names (or beyond 32\n"
                      "bits), read as the nearer end of them: 0 to 2**bits - 1 up to 14 bits,\n"
                      "-2**(bits-1) to 2**(bits-1) - 1 above.")
        .def_property_readonly(
            "part", [](const DataRecording& r) { return TextOf(r.part); }, "The part name in the header.")
        .def_readonly("bits", &DataRecording::bits, "The converter's resolution in bits.")
        .def_readonly("ref_voltage", &DataRecording::refVoltage, "The reference voltage in the header.")
        .def_readonly("span", &DataRecording::span, "The converter's input span factor.")
        .def_property_readonly("volts_per_code", &DataRecording::VoltsPerCode,
                               "What one code is worth in volts: span x ref_voltage / 2**bits.")
        .def_property_readonly("volts", &DataRecording::Volts,
                               "The codes in volts (codes x volts_per_code), a new float64 array.")
        .def_readonly("path", &DataRecording::path, "The file read.")
        .def("__len__", [](const DataRecording& r) { return r.read; })
        .def("__repr__", [](const DataRecording& r) {
            // Shows both counts, so a log cut short can be told at once: 60 codes read where the
            // header announces 100, from run.adc, gives run.adc: 60 of 100 codes, followed by the
            // part.
            return "<tz4870.Recording " + r.path.string() + ": " + std::to_string(r.read) + " of " +
                   std::to_string(r.announced) + " codes, " + r.part + ">";
        });
}

}  // namespace

}  // namespace tz4870::python

// Runs once, when the module is first imported. The name given here becomes part of the
// initialisation function Python looks for, so it has to match the file name of the built
// extension. An exception thrown in this body makes the import fail.
PYBIND11_MODULE(_tz4870, m) {
    using namespace tz4870::python;
    m.doc() = "The compiled part of the tz4870 package; import tz4870 instead.";
    // A macro, so the version is fixed when the module is compiled.
    m.attr("__version__") = TZ4870_VERSION;
    // Fills the table Raise looks kinds up in, so it has to be done before a script can call
    // anything that raises through it.
    AddErrors(m);
    // The classes are bound before the functions that use them, because pybind11 writes a
    // signature's text at definition time and shows the C++ name of a type not yet registered.
    // Device likewise comes before Publisher, whose constructor takes one. The loop below needs
    // all three to exist.
    BindDevice(m);
    BindRecording(m);
    BindPublisher(m);
    // A script meets them as tz4870.Device, tz4870.Recording and tz4870.Publisher.
    for (const char* name : {"Device", "Recording", "Publisher"}) m.attr(name).attr("__module__") = "tz4870";
    // For device and simulate, None becomes an empty optional, while an empty string stays a value
    // of its own. read_ahead is passed on as the bare Python object, without conversion by
    // pybind11; the handle holds no reference, so it is good only for as long as the caller's
    // argument is.
    m.def(
        "open",
        [](std::optional<std::string> device, py::handle readAhead, std::optional<std::string> simulate) {
            // The unique_ptr hands the Device to the Python object, which destroys it with its
            // last reference. If the constructor throws, no object reaches the script.
            return std::make_unique<Device>(std::move(device), readAhead, std::move(simulate));
        },
        "device"_a = py::none(), "read_ahead"_a = 1, "simulate"_a = py::none());
    // Each call builds a new list of new dicts, so a script may change what it gets.
    m.def("devices", &Devices);
    // times defaults to False here as in Device.capture; n has no default in either.
    m.def("capture_all", &CaptureAll, "devices"_a, "n"_a, "times"_a = false);
    m.def("load", &DataRecording::Load, "path"_a);
    m.def("load_set", &DataRecording::LoadSet, "paths"_a);
    BindAnalyses(m);
}
