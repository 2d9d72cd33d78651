/*
 * Gathers what a data file tells about its converter, from two header lines of a text file or from
 * the attributes of an HDF5 record. Both sources pass through the same ranges, value by value, so
 * one unusable value leaves the others standing. Read picks the source by the path and turns a
 * file that cannot be opened into empty hints.
 */
#include "datafiles/DataFileHints.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "datafiles/DataFileError.h"
#include "datafiles/DataFileReader.h"
#include "datafiles/HdfRecordReader.h"
#include "datafiles/RecordWriter.h"
#include "platform/text/NumberText.h"
#include "platform/text/Utf8.h"

namespace tz4870 {

namespace {

// 4096 to 1048576 codes are 12 to 20 bits, the range FromRecord tests as bit counts; the two have
// to change together.
constexpr long long kFewestCodes = 1 << 12;
constexpr long long kMostCodes = 1 << 20;
constexpr double kHighestReference = 10.5;
constexpr double kWidestSpan = 16;

// Runs of commas count as one and leading commas are skipped, as the reader's
// format-mark test splits line 1.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ',') ++i;
        // For the last field find returns npos, which min turns into the end of the line. A
        // trailing comma adds no empty field: ",,a,,b," gives "a" and "b".
        const std::size_t end = std::min(line.find(',', i), line.size());
        if (end > i) fields.push_back(line.substr(i, end - i));
        i = end;
    }
    return fields;
}

bool IsPowerOfTwo(long long value) {
    return value > 0 && (value & (value - 1)) == 0;
}

}  // namespace

DataFileHints DataFileHints::FromHeader(std::string_view firstLine, std::string_view secondLine) {
    DataFileHints hints;
    // A line with the mark has at least two fields, so front() is valid here.
    if (HasFormatMark(firstLine)) hints.partName = WideFromUtf8(SplitFields(firstLine).front());
    const auto fields = SplitFields(secondLine);
    if (fields.size() < 4 || fields[0] != "ADC") return hints;
    const auto codes = ParseWholeNumber(fields[1]);
    const auto ref = ParseFiniteNumber(fields[2]);
    const auto codeSize = ParseFiniteNumber(fields[3]);
    if (codes && IsPowerOfTwo(*codes) && *codes >= kFewestCodes && *codes <= kMostCodes) {
        hints.bits = static_cast<std::int32_t>(std::lround(std::log2(static_cast<double>(*codes))));
    }
    if (ref && *ref > 0 && *ref <= kHighestReference) hints.refVoltage = *ref;
    // Every input span of the family is a whole number; the header's six
    // significant digits are rounded back to it.
    if (codes && ref && codeSize && *ref > 0 && *codeSize > 0) {
        // Undoes the writer's reference / codes * span. With 2.5 V, 65536 codes and a span of 2
        // the header holds 7.62939e-05, which gives 1.999999 and rounds to 2. A negative code
        // count gives a negative span, which the range test drops.
        const double span = std::round(*codeSize * static_cast<double>(*codes) / *ref);
        if (span >= 1 && span <= kWidestSpan) hints.spanFactor = span;
    }
    return hints;
}

DataFileHints DataFileHints::FromRecord(const RecordInfo& info) {
    DataFileHints hints;
    hints.partName = WideFromUtf8(info.part);
    if (info.bits >= 12 && info.bits <= 20) hints.bits = info.bits;
    if (std::isfinite(info.refVoltage) && info.refVoltage > 0 && info.refVoltage <= kHighestReference) {
        hints.refVoltage = info.refVoltage;
    }
    if (std::isfinite(info.span) && info.span >= 1 && info.span <= kWidestSpan) hints.spanFactor = info.span;
    return hints;
}

DataFileHints DataFileHints::Read(const std::filesystem::path& path) {
    if (IsHdfRecordPath(path)) {
        // Only DataFileError becomes empty hints; an exception of another type reaches the caller.
        try {
            return FromRecord(HdfRecordReader(path).Info());
        } catch (const DataFileError&) {
            return {};
        }
    }
    std::ifstream in;
    try {
        in = OpenDataFile(path);
    } catch (const DataFileError&) {
        return {};
    }
    std::string first;
    std::string second;
    if (!ReadDataFileLine(in, first) || !ReadDataFileLine(in, second)) return {};
    return FromHeader(first, second);
}

}  // namespace tz4870
