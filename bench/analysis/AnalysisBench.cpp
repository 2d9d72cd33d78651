// The code-density and sine analyses of 5,000,000 codes (the sine also of
// the 2^27 codes it takes at most), timed and with the memory they take
// beyond the codes themselves, for run_analysis_bench.sh to set beside
// numpy/scipy computing the same figures from the same codes.
//
//   analysis_bench generate DIR      writes DIR/linearity.i32 and DIR/sine.i32
//   analysis_bench generate-longest DIR
//                                    writes DIR/sine_longest.i32, 2^27 codes
//                                    of the same sine (512 MB)
//   analysis_bench linearity FILE    prints the figures, seconds and growth
//   analysis_bench sine FILE
//   analysis_bench fft FILE          one bare FFTW transform of the codes, the
//                                    least a spectrum of them costs
// Every mode but generate also prints read_seconds, what reading the codes
// from the file took.
#include <fftw3.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/CodeDensity.h"
#include "analysis/FftwMemory.h"
#include "analysis/SineAnalysis.h"
#include "sim/BoardCatalogue.h"
#include "sim/NoiseModel.h"
#include "sim/SimulationConfig.h"

using namespace tz4870;

namespace {

constexpr std::size_t kCodes = 5000000;
constexpr double kRateHz = 1e6;
const std::string kSineConfiguration =
    "part=TZ48016C-6;noise=312.5;signal=sine;freq=10000.3;amp=9;offset=0;harmonic=3:-70,5:-80";

// Peak resident memory so far, bytes.
long PeakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss counts units of 1024 bytes on Linux.
    return usage.ru_maxrss * 1024L;
}

bool Write(const std::string& path, const std::string& configuration, std::size_t count = kCodes) {
    const SimulationConfig config = SimulationConfig::Parse(configuration);
    const BoardCoding coding = BoardCatalogue::CodingFor(config.part, config.BoardName());
    NoiseModel model(config);
    std::vector<std::int32_t> codes(count);
    for (std::size_t i = 0; i < count; ++i)
        codes[i] = model.NextCode(static_cast<double>(i) / kRateHz, coding);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(codes.data()), static_cast<std::streamsize>(codes.size() * 4));
    out.close();
    return static_cast<bool>(out);
}

std::vector<std::int32_t> Read(const std::string& path) {
    // Opened at the end, so that tellg gives the file's size; the seek below returns to the start
    // before reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const auto bytes = static_cast<std::size_t>(in.tellg());
    // The division rounds down, so 1 to 3 stray bytes at the end are ignored.
    std::vector<std::int32_t> codes(bytes / 4);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(codes.data()), static_cast<std::streamsize>(codes.size() * 4));
    return codes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: analysis_bench generate DIR | generate-longest DIR | linearity FILE | sine FILE "
                     "| fft FILE\n";
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "generate") {
        const std::string dir = argv[2];
        // 16 bits, overdriven by 1237 whole cycles of a sine, two faults in it.
        const bool ok = Write(dir + "/linearity.i32",
                              "part=TZ48016C-6;noise=50;signal=sine;freq=1237;amp=10.5;offset=0;carry=15:0.5;"
                              "missing=1000") &&
                        Write(dir + "/sine.i32", kSineConfiguration);
        return ok ? 0 : 1;
    }
    if (mode == "generate-longest") {
        // The longest record a sine analysis takes, of the same sine.
        return Write(std::string(argv[2]) + "/sine_longest.i32", kSineConfiguration, kMostSineCodes) ? 0 : 1;
    }
    const auto readStart = std::chrono::steady_clock::now();
    const std::vector<std::int32_t> codes = Read(argv[2]);
    const double readSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - readStart).count();
    const long before = PeakBytes();
    const auto start = std::chrono::steady_clock::now();
    std::string figures;
    if (mode == "linearity") {
        CodeHistogram histogram;
        histogram.Add(codes);
        CodeDensityOptions options;
        options.range = std::pair(-32768, 32767);
        const CodeDensityResult r = AnalyseCodeDensity(histogram, options);
        char text[256];
        std::snprintf(
            text, sizeof text,
            "\"dnl_min\": %.4f, \"dnl_max\": %.4f, \"inl_min\": %.4f, \"inl_max\": %.4f, \"missing\": %zu",
            r.dnlMin, r.dnlMax, r.inlMin, r.inlMax, r.missingCodes.size());
        figures = text;
    } else if (mode == "sine") {
        SineOptions options;
        const SineResult r = AnalyseSine(codes, SampleTimes{{}, 1.0 / kRateHz}, options);
        char text[256];
        std::snprintf(text, sizeof text,
                      "\"frequency_hz\": %.6f, \"snr_db\": %.3f, \"thd_db\": %.3f, \"sinad_db\": %.3f, "
                      "\"sfdr_db\": %.3f, \"fit_sinad_db\": %.3f",
                      r.frequencyHz, r.snrDb.value_or(NAN), r.thdDb.value_or(NAN), r.sinadDb.value_or(NAN),
                      r.sfdrDb.value_or(NAN), r.fitSinadDb.value_or(NAN));
        figures = text;
    } else if (mode == "fft") {
        const std::size_t n = codes.size();
        const auto data = FftwArray<double>(n + 2);
        auto* spectrum = reinterpret_cast<fftw_complex*>(data.get());
        const FftwPlan plan = MakeFftwPlan(
            [&] { return fftw_plan_dft_r2c_1d(static_cast<int>(n), data.get(), spectrum, FFTW_ESTIMATE); });
        for (std::size_t i = 0; i < n; ++i) data.get()[i] = codes[i];
        fftw_execute(plan.get());
        char text[64];
        std::snprintf(text, sizeof text, "\"dc\": %.6g", spectrum[0][0]);
        figures = text;
    } else {
        std::cerr << "analysis_bench: unknown mode '" << mode << "'\n";
        return 2;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "{" << figures << ", \"seconds\": " << seconds << ", \"read_seconds\": " << readSeconds
              << ", \"growth_bytes\": " << PeakBytes() - before << ", \"codes_bytes\": " << codes.size() * 4
              << "}\n";
    return 0;
}
