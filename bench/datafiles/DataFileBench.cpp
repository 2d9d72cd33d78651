/*
 * Generates .adc files of a given number of samples in a temporary folder, then times loading each
 * one and taking the mean in a SampleWindow, once by path and once through an open stream. main
 * sets the shared folder before the benchmarks run, because FileOf builds its paths from it. The
 * reporter stores times by benchmark name as runs finish, and main turns them into ratios only
 * after the last run.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "acquisition/SampleWindow.h"
#include "datafiles/DataFileReader.h"

using namespace tz4870;

// What `tz4870-cli stats` (and plot, report, Load Data) spends reading a
// data file of 5,000,000 samples beside one of 30000, as Load Data of a path
// reads it now (skimming: line ends found in blocks, only the kept lines
// parsed) and as the forward reader reads it line by line.
namespace {

std::filesystem::path folder;

// Writes a file only when none of that name exists, so both loaders read the same bytes and
// repeated calls by the benchmark library cost no rewrite.
std::filesystem::path FileOf(int samples) {
    const auto path = folder / ("samples_" + std::to_string(samples) + ".adc");
    if (std::filesystem::exists(path)) return path;
    std::ofstream out(path, std::ios::binary);
    out << "TZ48018C-8,101\r\nADC,262144,4.096,1.5625e-05,0.0\r\nChanID,0,0,CH0,0-4.096\r\n"
           "0,4.096,1.5625e-05,0.0,Volts\r\n"
        << samples << ",1,    ,X\r\n";
    std::uint32_t state = 7;
    std::string text;
    for (int i = 0; i < samples; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top four bits of the state give 0 to 15, so codes run from 131064 to 131079, all six
        // digits long. The first step from 7 gives 1025555898, whose top bits are 3, hence 131067.
        text += std::to_string(131072 + static_cast<int>(state >> 28) - 8);
        text += "\r\n";
        // Written out in pieces of about 1 MiB: at 8 bytes a line, 5,000,000 samples would
        // otherwise hold 40 MB in memory.
        if (text.size() > (1 << 20)) {
            out << text;
            text.clear();
        }
    }
    out << text << "END\r\n";
    return path;
}

// As stats does it: a window of the default capacity, the file loaded.
void Stats(benchmark::State& state, bool skimming) {
    // Made outside the timed loop, so generating the file is not measured.
    const auto path = FileOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SampleWindow window;
        LoadedCodes loaded;
        if (skimming) {
            loaded = LoadDataFile(path, window.Capacity());
        } else {
            std::ifstream in = OpenDataFile(path);
            loaded = LoadDataFile(in, path, window.Capacity());
        }
        window.SetCapacity(loaded.capacity);
        for (const std::int32_t code : loaded.codes) window.AddSample(code);
        // Keeps the compiler from dropping the mean, whose result is otherwise unused.
        benchmark::DoNotOptimize(window.Mean());
    }
}

void BM_StatsSkimming(benchmark::State& state) {
    Stats(state, true);
}
BENCHMARK(BM_StatsSkimming)->Arg(30000)->Arg(5000000)->Unit(benchmark::kMillisecond);

void BM_StatsForward(benchmark::State& state) {
    Stats(state, false);
}
BENCHMARK(BM_StatsForward)->Arg(30000)->Arg(5000000)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the median stands for the benchmark.
        for (const auto& run : runs) {
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            // benchmark_name() of an aggregate ends in "_median"; run_name does not, so the median
            // lands under the key that Ratio looks up.
            const std::string name = aggregate ? run.run_name.str() : run.benchmark_name();
            // The first plain run is kept, later repetitions are ignored, and a median replaces
            // it.
            if (!aggregate && real.count(name)) continue;
            real[name] = run.GetAdjustedRealTime();
            cpu[name] = run.GetAdjustedCPUTime();
        }
    }
    void Ratio(const char* what, const std::string& a, const std::string& b) {
        // A benchmark left out by a filter reads as 0 here, so its ratio is not printed and
        // nothing is divided by zero.
        if (real[a] > 0 && real[b] > 0) {
            std::printf("%s: %.2f (CPU time %.2f)\n", what, real[a] / real[b], cpu[a] / cpu[b]);
        }
    }
    std::map<std::string, double> real;
    std::map<std::string, double> cpu;
};

}  // namespace

int main(int argc, char** argv) {
    folder = std::filesystem::temp_directory_path() / "tz4870-data-file-bench";
    std::filesystem::create_directories(folder);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Ratio("stats of 5,000,000 samples / of 30000, skimming", "BM_StatsSkimming/5000000",
                   "BM_StatsSkimming/30000");
    reporter.Ratio("stats of 5,000,000 samples / of 30000, forward line by line", "BM_StatsForward/5000000",
                   "BM_StatsForward/30000");
    reporter.Ratio("stats of 5,000,000 samples, forward / skimming", "BM_StatsForward/5000000",
                   "BM_StatsSkimming/5000000");
    reporter.Ratio("stats of 30000 samples, forward / skimming", "BM_StatsForward/30000",
                   "BM_StatsSkimming/30000");
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
