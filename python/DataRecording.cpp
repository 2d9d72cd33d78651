/*
 * Reads data files into a DataRecording, by one route for HDF5 records and another for text files,
 * and joins several files by loading each and appending its codes and times. The files are read
 * into plain vectors with the interpreter's lock released; numpy arrays are made only once it is
 * held again. Data file errors from either route become a FailureKind::File error.
 */
#include "python/DataRecording.h"

#include <algorithm>
#include <vector>

#include "analysis/DataFileCodes.h"
#include "datafiles/CodeLine.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/HdfRecordReader.h"
#include "datafiles/MeasuredPeriod.h"
#include "datafiles/RecordSet.h"
#include "datafiles/RecordWriter.h"
#include "display/DisplayModel.h"
#include "python/Arrays.h"
#include "python/Errors.h"
#include "session/CaptureSession.h"

namespace py = pybind11;

namespace tz4870::python {

double DataRecording::VoltsPerCode() const {
    return DisplayModel{DisplayUnits::Volts, refVoltage, bits, span}.Scale();
}

// Makes a new array at each call. The unchecked view tests no index, so the loop's bound is what
// keeps it inside the codes.
py::array_t<double> DataRecording::Volts() const {
    const double scale = VoltsPerCode();
    const auto in = codes.unchecked<1>();
    std::vector<double> volts(static_cast<std::size_t>(in.shape(0)));
    for (py::ssize_t i = 0; i < in.shape(0); ++i) volts[static_cast<std::size_t>(i)] = in(i)*scale;
    return ToArray(std::move(volts));
}

namespace {

DataRecording LoadRecord(const std::filesystem::path& path) {
    std::vector<std::int32_t> codes;
    std::vector<std::int64_t> times;
    std::optional<double> periodMs;
    RecordInfo info;
    try {
        // Leaving the try block by an exception destroys this first, so the handlers below hold
        // the interpreter's lock again when they raise.
        py::gil_scoped_release release;
        const HdfRecordReader record(path);
        info = record.Info();
        // The read is given a start but no count, so the vector must have its full size
        // beforehand; the times are sized from it in turn.
        codes.resize(static_cast<std::size_t>(record.Count()));
        record.ReadCodes(0, codes);
        if (record.HasTimes()) {
            times.resize(codes.size());
            record.ReadTimes(0, times);
        }
        periodMs = MeasuredPeriodMs({path});
    } catch (const DataFileFormatError&) {
        Raise(FailureKind::File, "'" + path.string() + "' is not a data file");
    } catch (const DataFileError& error) {
        Raise(FailureKind::File, error.what());
    }
    DataRecording recording;
    recording.path = path;
    recording.announced = info.announced;
    // Taken while the vector still holds the codes; ToArray below moves them out.
    recording.read = static_cast<std::int64_t>(codes.size());
    recording.part = info.part;
    recording.bits = info.bits;
    recording.refVoltage = info.refVoltage;
    recording.span = info.span;
    recording.serial = info.serial;
    recording.startUtc = info.startUtc;
    // The converter's range is asked for only at 12 to 20 bits; with other values outOfRange stays
    // 0. The codes are counted here, not changed.
    if (info.bits >= 12 && info.bits <= 20) {
        const auto [lowest, highest] = ConverterCodeRange(info.bits);
        recording.outOfRange = static_cast<std::int32_t>(std::count_if(
            codes.begin(), codes.end(), [&](std::int32_t code) { return code < lowest || code > highest; }));
    }
    recording.codes = ToArray(std::move(codes));
    recording.timesNs = ToArray(std::move(times));
    recording.periodMs = periodMs;
    return recording;
}

}  // namespace

DataRecording DataRecording::Load(const std::filesystem::path& path) {
    if (IsHdfRecordPath(path)) return LoadRecord(path);
    std::vector<std::int32_t> codes;
    DataFileCodeCount count;
    Recording header;
    try {
        py::gil_scoped_release release;
        // Room made once: grown block by block, the codes would take up to
        // twice their size.
        count = ReadDataFileCodes(
            path, [&codes](std::int64_t announced) { codes.reserve(static_cast<std::size_t>(announced)); },
            [&codes](std::span<const std::int32_t> block) {
                codes.insert(codes.end(), block.begin(), block.end());
            });
        // The header is read separately after the codes, inside the same try, so a failure of
        // either is reported alike.
        header = Recording::FromHeader(path);
    } catch (const DataFileFormatError&) {
        Raise(FailureKind::File, "'" + path.string() + "' is not a data file");
    } catch (const DataFileError& error) {
        Raise(FailureKind::File, error.what());
    }
    DataRecording recording;
    recording.path = path;
    recording.announced = count.announced;
    recording.read = count.present;
    recording.notNumbers = count.notNumbers;
    recording.outOfRange = count.outOfRange;
    recording.part = ToFileText(header.board.partName);
    recording.bits = header.board.resolutionBits;
    recording.refVoltage = header.refVoltage;
    recording.span = header.board.spanFactor;
    recording.codes = ToArray(std::move(codes));
    // A length of 0 beside a number of codes is how LoadSet recognises a file without times.
    recording.timesNs = ToArray(std::vector<std::int64_t>());
    return recording;
}

DataRecording DataRecording::LoadSet(const std::vector<std::filesystem::path>& paths) {
    if (paths.empty()) throw py::value_error("load needs at least one path");
    try {
        py::gil_scoped_release release;
        // Done before any codes are loaded, so that a mixed set is refused without reading its
        // files in full.
        CheckOneBoard(paths);
    } catch (const DataFileFormatError& error) {
        Raise(FailureKind::File, "'" + error.Path().string() + "' is not a data file");
    } catch (const DataFileError& error) {
        Raise(FailureKind::File, error.what());
    }
    std::vector<DataRecording> parts;
    parts.reserve(paths.size());
    for (const auto& path : paths) parts.push_back(Load(path));
    // Brings the first file's path, board, serial and start. Copying an array_t shares its
    // elements rather than duplicating them, so the codes and times are replaced below, never
    // written in place.
    DataRecording set = parts.front();
    std::vector<std::int32_t> codes;
    std::vector<std::int64_t> times;
    bool timed = true;
    // The copy brought the first file's counts, which the loop adds again: files of 100 and 50
    // codes would otherwise give 250 instead of 150.
    set.announced = 0;
    set.read = 0;
    set.notNumbers = 0;
    set.outOfRange = 0;
    for (const DataRecording& part : parts) {
        set.announced += part.announced;
        set.read += part.read;
        set.notNumbers += part.notNumbers;
        set.outOfRange += part.outOfRange;
        // One file without times leaves the whole set without them, since times must match the
        // codes one for one. A file with no codes has 0 of both and does not spoil the set.
        timed = timed && part.timesNs.size() == part.codes.size();
    }
    // Room for the sum of all files, so that appending does not reallocate. The parts stay in
    // memory until the return, so at the peak the codes are held twice.
    codes.reserve(static_cast<std::size_t>(set.read));
    if (timed) times.reserve(static_cast<std::size_t>(set.read));
    for (const DataRecording& part : parts) {
        codes.insert(codes.end(), part.codes.data(), part.codes.data() + part.codes.size());
        if (timed) times.insert(times.end(), part.timesNs.data(), part.timesNs.data() + part.timesNs.size());
    }
    set.codes = ToArray(std::move(codes));
    // Empty when any file lacked times.
    set.timesNs = ToArray(std::move(times));
    try {
        py::gil_scoped_release release;
        // Replaces the first file's own interval, which came with the copy, by one measured over
        // all the paths.
        set.periodMs = MeasuredPeriodMs(paths);
    } catch (const DataFileError& error) {
        Raise(FailureKind::File, error.what());
    }
    return set;
}

}  // namespace tz4870::python
