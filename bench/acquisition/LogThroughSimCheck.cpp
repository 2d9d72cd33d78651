// A long `tz4870-cli log` at period 0 through hx814-sim on a pseudo-terminal,
// read ahead, checked line by line against the codes the simulator's seed
// gives (noise only, so they do not depend on time), then END and nothing
// after it. Takes minutes at the default size; run it by hand.
//
// usage: log_through_sim_check [POINTS (default 5000000)] [READ_AHEAD (default 16)]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/BoardCatalogue.h"
#include "sim/NoiseModel.h"
#include "sim/SimulationConfig.h"

extern char** environ;

using namespace tz4870;

namespace {

// Given to the simulator on its command line and parsed again in FirstWrongPoint; the check works
// only while both use this same text.
constexpr const char* kConfiguration = "part=TZ48018C-8;seed=11";

// Starts arguments[0] and returns its pid, or -1 when it cannot be started. An empty `environment`
// lets the child inherit this process's; otherwise the list replaces it entirely. A negative
// `stdoutFd` leaves standard output where it is.
pid_t Spawn(std::vector<std::string> arguments, std::vector<std::string> environment, int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr, argv.data(),
                                    environment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// The first point that differs from the seeded sequence, or -1 when every
// point is there in order and END closes the file.
long long FirstWrongPoint(const std::filesystem::path& path, long long points) {
    const SimulationConfig config = SimulationConfig::Parse(kConfiguration);
    // The model is stateful and moves on with each NextCode call, so it must be asked exactly once
    // per point, in file order, to stay in step with the log.
    NoiseModel model(config);
    const BoardCoding coding = BoardCatalogue::CodingFor(config.part, config.BoardName());
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // Passes over five header lines without checking them. In a shorter file the next getline
    // fails as well and point 0 is reported.
    for (int i = 0; i < 5; ++i) std::getline(in, line);
    for (long long i = 0; i < points; ++i) {
        // getline removes the line feed but leaves the carriage return, because the file is opened
        // in binary, so "\r" is part of the expected text.
        if (!std::getline(in, line) || line != std::to_string(model.NextCode(0.0, coding)) + "\r") return i;
    }
    // All points were right but the ending is not. `points` is one past the last index, which lets
    // main tell this case from a wrong point.
    if (!std::getline(in, line) || line != "END\r" || std::getline(in, line)) return points;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const long long points = argc > 1 ? std::atoll(argv[1]) : 5000000;
    const int readAhead = argc > 2 ? std::atoi(argv[2]) : 16;

    int out[2];
    if (::pipe(out) != 0) return 1;
    const pid_t simulator = Spawn({TZ4870_HX814_SIM, kConfiguration}, {}, out[1]);
    ::close(out[1]);
    if (simulator < 0) {
        std::fprintf(stderr, "cannot start hx814-sim\n");
        return 1;
    }
    // The first line the simulator prints is the name of its terminal; an early exit of the
    // simulator ends the loop too, as the write end is closed here.
    std::string terminal;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') terminal.push_back(c);
    ::close(out[0]);

    const auto path = std::filesystem::temp_directory_path() /
                      ("tz4870-log-through-sim-" + std::to_string(::getpid()) + ".adc");
    const auto start = std::chrono::steady_clock::now();
    // Three variables make up the whole environment of the command, so settings of the calling
    // shell have no effect; "0" selects the serial ports over the built-in simulator.
    const pid_t cli = Spawn({TZ4870_CLI, "log", "-o", path.string(), "--points", std::to_string(points),
                             "--period", "0", "--read-ahead", std::to_string(readAhead)},
                            {"TZ4870_PORTS=" + terminal, "TZ4870_SIMULATE=0", "HOME=/tmp"}, -1);
    int status = 1;
    if (cli >= 0) ::waitpid(cli, &status, 0);
    // Taken before the simulator is stopped and the file is checked, so the time is that of the
    // log command alone.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::kill(simulator, SIGTERM);
    ::waitpid(simulator, nullptr, 0);

    const bool exited = cli >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The file is read only after a successful exit. The 0 otherwise is not a finding; the message
    // and the exit code test `exited` first.
    const long long wrong = exited ? FirstWrongPoint(path, points) : 0;
    // A file that was never created is no error for remove.
    std::filesystem::remove(path);
    // The text built by the last branch is a temporary that lives until printf has returned, so
    // its c_str() stays valid for the call.
    std::printf("log of %lld points through hx814-sim at read-ahead %d: %.1f s (%.0f points/s), %s\n", points,
                readAhead, seconds, static_cast<double>(points) / seconds,
                !exited           ? "the log command failed"
                : wrong < 0       ? "every point as the seed gives it, in order, then END"
                : wrong == points ? "END missing or more after it"
                                  : ("first wrong point " + std::to_string(wrong)).c_str());
    return exited && wrong < 0 ? 0 : 1;
}
