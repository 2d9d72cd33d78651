// A long rotated HDF5 log beside a short one: `tz4870-cli log` through the
// in-process simulator on its virtual clock, 12,000,000 points rotated every
// 5,000,000 (three records) against 1,000,000 points in one record, each
// round in a fresh folder. Reports the program's CPU time (user + system,
// from wait4) per point of both and their ratio, for each round and the
// median. Target: the long log's CPU per point within 1.2 times the short's.
//
// usage: long_record_log_bench [ROUNDS (default 3)]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

// CPU seconds of `tz4870-cli log` with `arguments`.
double LogCpuSeconds(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{TZ4870_CLI, "log"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment{"TZ4870_SIMULATE=clock=virtual"};
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("TZ4870_", 0) != 0) environment.push_back(text);
    }
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start tz4870-cli");
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("tz4870-cli log failed");
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const auto folder =
        std::filesystem::temp_directory_path() / ("tz4870-long-log-" + std::to_string(::getpid()));
    std::vector<double> shortNs;
    std::vector<double> longNs;
    std::vector<double> ratios;
    try {
        for (int round = 0; round < rounds; ++round) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            const double shortCpu =
                LogCpuSeconds({"-o", (folder / "short.h5").string(), "--points", "1000000", "--period", "0"});
            const double longCpu = LogCpuSeconds({"-o", (folder / "long.h5").string(), "--points", "12000000",
                                                  "--period", "0", "--rotate-points", "5000000"});
            for (const char* name : {"long_0001.h5", "long_0002.h5", "long_0003.h5"}) {
                if (!std::filesystem::exists(folder / name))
                    throw std::runtime_error(std::string("no ") + name);
            }
            shortNs.push_back(shortCpu / 1e6 * 1e9);
            longNs.push_back(longCpu / 12e6 * 1e9);
            ratios.push_back(longNs.back() / shortNs.back());
            std::printf("round %d: 1M points %.1f ns/point, 12M rotated %.1f ns/point, ratio %.3f\n",
                        round + 1, shortNs.back(), longNs.back(), ratios.back());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "long_record_log_bench: %s\n", error.what());
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::filesystem::remove_all(folder);
    const double ratio = Median(ratios);
    std::printf("median: 1M %.1f ns/point, 12M rotated %.1f ns/point, ratio %.3f (target <= 1.2): %s\n",
                Median(shortNs), Median(longNs), ratio, ratio <= 1.2 ? "ok" : "OVER");
    return 0;
}
