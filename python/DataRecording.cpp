#include "python/DataRecording.h"

#include <vector>

#include "analysis/DataFileCodes.h"
#include "datafiles/DataFileError.h"
#include "datafiles/DataFileFormatError.h"
#include "datafiles/DataFileHeader.h"
#include "display/DisplayModel.h"
#include "python/Arrays.h"
#include "python/Errors.h"
#include "session/CaptureSession.h"

namespace py = pybind11;

namespace tz4870::python {

double DataRecording::VoltsPerCode() const {
    return DisplayModel{DisplayUnits::Volts, refVoltage, bits, span}.Scale();
}

py::array_t<double> DataRecording::Volts() const {
    const double scale = VoltsPerCode();
    const auto in = codes.unchecked<1>();
    std::vector<double> volts(static_cast<std::size_t>(in.shape(0)));
    for (py::ssize_t i = 0; i < in.shape(0); ++i) volts[static_cast<std::size_t>(i)] = in(i)*scale;
    return ToArray(std::move(volts));
}

DataRecording DataRecording::Load(const std::filesystem::path& path) {
    std::vector<std::int32_t> codes;
    DataFileCodeCount count;
    Recording header;
    try {
        py::gil_scoped_release release;
        // Room made once: grown block by block, the codes would take up to
        // twice their size.
        count = ReadDataFileCodes(
            path, [&codes](std::int32_t announced) { codes.reserve(static_cast<std::size_t>(announced)); },
            [&codes](std::span<const std::int32_t> block) {
                codes.insert(codes.end(), block.begin(), block.end());
            });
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
    return recording;
}

}  // namespace tz4870::python
