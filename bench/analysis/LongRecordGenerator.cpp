// Long records for long_record_bench.sh, written by the program's own
// writers so that the analyses read exactly what a log leaves:
//
//   long_record_generator noise|linearity N FILE.h5|FILE.adc
//
// noise:     a 20-bit board's codes around mid-scale, about three codes of
//            Gaussian noise;
// linearity: a 16-bit board overdriven a little by a sine, a carry error and
//            a missing code in its transfer, for the code-density test.
// Both are simulated at 1 MHz (one code every 1000 ns, the `times_ns` of an
// HDF5 record) from a fixed seed, so the first N codes of any two files of
// one kind are the same codes. A text file holds at most 2^31 - 1 codes.
// Exit 0 written, 1 when the file cannot be written, 2 on a usage error.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/DataFileError.h"
#include "datafiles/DataFileWriter.h"
#include "datafiles/HdfRecordWriter.h"
#include "datafiles/RecordInfo.h"
#include "sim/BoardCatalogue.h"
#include "sim/NoiseModel.h"
#include "sim/SimulationConfig.h"

using namespace tz4870;

namespace {

constexpr std::int64_t kPeriodNs = 1000;
// Large batches: the writer flushes to the disk after every batch longer
// than its flush limit, so a batch of 4M codes makes 25 flushes of 100M.
constexpr std::int64_t kBatch = std::int64_t{1} << 22;

const char* Configuration(std::string_view kind) {
    if (kind == "noise") return "part=TZ48076C-1;volts=0;noise=60;seed=7";
    if (kind == "linearity") {
        return "part=TZ48016C-6;noise=50;signal=sine;freq=1237;amp=10.5;offset=0;carry=15:0.5;"
               "missing=1000;seed=7";
    }
    return nullptr;
}

class CodeSource {
  public:
    explicit CodeSource(const SimulationConfig& config)
        : coding(BoardCatalogue::CodingFor(config.part, config.BoardName())), model(config) {}

    std::int32_t Next() {
        const double seconds = static_cast<double>(index++ * kPeriodNs) * 1e-9;
        return model.NextCode(seconds, coding);
    }

    const BoardCoding coding;

  private:
    NoiseModel model;
    std::int64_t index = 0;
};

RecordInfo InfoFor(const SimulationConfig& config, const BoardCoding& coding, std::int64_t codes) {
    RecordInfo info;
    info.part = config.part;
    info.bits = coding.bits;
    info.refVoltage = coding.referenceVolts;
    info.span = coding.spanFactor;
    info.serial = "BENCH-0001";
    info.startUtc = UtcNowIso8601();
    info.announced = codes;
    return info;
}

void WriteHdf(const std::string& path, CodeSource& source, const RecordInfo& info, std::int64_t total) {
    HdfRecordWriter writer(path, info);
    std::vector<std::int32_t> codes;
    std::vector<std::int64_t> times;
    codes.reserve(static_cast<std::size_t>(std::min(total, kBatch)));
    times.reserve(codes.capacity());
    for (std::int64_t done = 0; done < total;) {
        const std::int64_t n = std::min(kBatch, total - done);
        codes.clear();
        times.clear();
        for (std::int64_t i = 0; i < n; ++i) {
            codes.push_back(source.Next());
            times.push_back((done + i) * kPeriodNs);
        }
        done += n;
        writer.Append(codes, times, done == total);
    }
    if (total == 0) writer.Finish(true);
}

void WriteText(const std::string& path, CodeSource& source, const RecordInfo& info, std::int64_t total) {
    std::vector<std::int32_t> codes(static_cast<std::size_t>(total));
    for (auto& code : codes) code = source.Next();
    WriteDataFile(path, info.AdcHeader(), codes);
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: long_record_generator noise|linearity N FILE.h5|FILE.adc\n";
    if (argc != 4) {
        std::cerr << usage;
        return 2;
    }
    const char* configuration = Configuration(argv[1]);
    const std::string_view count = argv[2];
    std::int64_t total = -1;
    const auto parsed = std::from_chars(count.data(), count.data() + count.size(), total);
    const std::string path = argv[3];
    const bool hdf = EndsWith(path, ".h5");
    const bool text = EndsWith(path, ".adc");
    if (configuration == nullptr || parsed.ec != std::errc() || parsed.ptr != count.data() + count.size() ||
        total < 0 || (!hdf && !text) || (text && total > std::numeric_limits<std::int32_t>::max())) {
        std::cerr << usage;
        return 2;
    }
    const SimulationConfig config = SimulationConfig::Parse(configuration);
    CodeSource source(config);
    const RecordInfo info = InfoFor(config, source.coding, total);
    try {
        if (hdf)
            WriteHdf(path, source, info, total);
        else
            WriteText(path, source, info, total);
    } catch (const DataFileError& error) {
        std::cerr << "long_record_generator: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
