// What a log costs beside a capture of the same codes: `tz4870-cli log
// --period 0` against `tz4870-cli capture` into a file, both through
// hx814-sim on a pseudo-terminal at the same read-ahead, each round from a
// fresh simulator with the same seed, the two taking turns to go first.
// Reports the medians of the programs' own CPU time (user + system, from
// wait4) and their rates, as ratios of the same run.
// Targets: CPU at most 1.3 times the capture's, rate at least 0.95 of it.
//
// usage: log_cpu_bench [CODES (default 40000)] [READ_AHEAD (default 8)] [ROUNDS (default 7)]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// CPU time is what the program itself used, user and system; wall time runs from just before its
// start until it has been reaped.
struct Cost {
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

// Runs `arguments` with TZ4870_PORTS=`port` (and standard output into
// `output` when given) and returns what the program cost.
Cost RunProgram(std::vector<std::string> arguments, const std::string& port, const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file is opened in the child and truncated, so a round does not leave its text to the
    // next one.
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The log command writes its codes to a file of its own, so its standard output is thrown
    // away.
    if (output.empty()) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Copies the caller's environment except the variables starting with TZ4870_, so that a
    // setting such as TZ4870_SIMULATE in the shell cannot steer the program away from the given
    // port. rfind with position 0 matches at the start of the text alone.
    std::vector<std::string> environment{"TZ4870_PORTS=" + port};
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("TZ4870_", 0) != 0) environment.push_back(text);
    }
    // The pointers are taken once the list is complete; another push_back to `environment` could
    // move the strings and leave them dangling.
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start " + arguments[0]);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Filled for this child alone, so the simulator and the programs of earlier rounds do not
    // count.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // arguments[1] is the subcommand, "capture" or "log", so a caller has to pass at least two
    // arguments.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(arguments[1] + " failed");
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), wall};
}

// One hx814-sim on its own pseudo-terminal for the life of the object.
class Simulator {
  public:
    // Starts the simulator with a fixed seed and reads the name of its terminal from the first
    // line it prints. The name is known when the constructor returns, so a program can be started
    // on it at once.
    Simulator() {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string program = TZ4870_HX814_SIM;
        std::string argument = "part=TZ48018C-8;seed=7";
        char* argv[] = {program.data(), argument.data(), nullptr};
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) throw std::runtime_error("cannot start hx814-sim");
        // The write end is closed in this process, so a simulator that dies early ends the loop
        // with end of file instead of blocking it.
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') port.push_back(c);
        ::close(out[0]);
    }
    // Waiting for the exit keeps an old simulator from using processor time during the next run.
    ~Simulator() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    // With two objects for one process, the second destructor would signal a pid that is already
    // reaped.
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    std::string port;

  private:
    pid_t pid = -1;
};

// Sorts its own copy and takes the upper middle for an even count: {1, 2, 3, 4} gives 3. Needs at
// least one value; main runs one round or more and each fills all four lists.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and becomes 100 codes here, or 1 round below; the
    // read-ahead is handed to the command as parsed.
    const int codes = argc > 1 ? std::max(100, std::atoi(argv[1])) : 40000;
    const int readAhead = argc > 2 ? std::atoi(argv[2]) : 8;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    // The process id keeps the files of two benchmarks running at once apart.
    const auto folder =
        std::filesystem::temp_directory_path() / ("tz4870-log-cpu-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string capturePath = (folder / "capture.txt").string();
    const std::string logPath = (folder / "log.adc").string();
    const std::string count = std::to_string(codes);
    const std::string ahead = std::to_string(readAhead);
    std::vector<double> captureCpu, logCpu, captureWall, logWall;
    try {
        for (int round = 0; round < rounds; ++round) {
            // The simulator is started before RunProgram reads its clock and stopped after it
            // returns, so neither step is part of the measured cost.
            const auto capture = [&] {
                const Simulator simulator;
                const Cost cost = RunProgram({TZ4870_CLI, "capture", "-n", count, "--read-ahead", ahead},
                                             simulator.port, capturePath);
                captureCpu.push_back(cost.cpuSeconds);
                captureWall.push_back(cost.wallSeconds);
            };
            // Same count and read-ahead as the capture, so the ratios compare equal work. The log
            // file has the same name in each round, and --force is passed along with it.
            const auto log = [&] {
                const Simulator simulator;
                const Cost cost = RunProgram({TZ4870_CLI, "log", "--points", count, "--period", "0",
                                              "--read-ahead", ahead, "--force", "-o", logPath},
                                             simulator.port, "");
                logCpu.push_back(cost.cpuSeconds);
                logWall.push_back(cost.wallSeconds);
            };
            // Changing the order keeps a machine that grows slower or faster during the benchmark
            // from favouring one of the two.
            if (round % 2 == 0) {
                capture();
                log();
            } else {
                log();
                capture();
            }
        }
    } catch (const std::exception& error) {
        // A run that failed exits with 2, which keeps it apart from a missed target, 1.
        std::fprintf(stderr, "log_cpu_bench: %s\n", error.what());
        std::filesystem::remove_all(folder);
        return 2;
    }
    // The files are there to give the programs somewhere to write; their contents are not compared
    // here.
    std::filesystem::remove_all(folder);
    const double cpuRatio = Median(logCpu) / Median(captureCpu);
    // A rate is codes over wall time and the count is the same for both, so the ratio of rates is
    // the inverse ratio of times: a capture of 2.0 s and a log of 2.5 s give 0.8.
    const double rateRatio = Median(captureWall) / Median(logWall);
    std::printf("%d codes through hx814-sim at read-ahead %d, median of %d rounds:\n", codes, readAhead,
                rounds);
    std::printf("  CPU:  log %.3f s, capture %.3f s, ratio %.2f (target <= 1.3)\n", Median(logCpu),
                Median(captureCpu), cpuRatio);
    std::printf("  rate: log %.0f/s, capture %.0f/s, ratio %.3f (target >= 0.95)\n", codes / Median(logWall),
                codes / Median(captureWall), rateRatio);
    // Unlike the printed text, which is rounded, the test uses the full values, so a ratio shown
    // as 1.30 can still fail.
    return cpuRatio <= 1.3 && rateRatio >= 0.95 ? 0 : 1;
}
