// Three boards on three pseudo-terminals of one hx814-sim: `tz4870-cli
// capture -n 1500 --all` beside `capture -n 1500` of one board alone, in the
// same run. The boards are read in parallel, so the three together should
// take about as long as one (limit: 1.5 times); the first samples' host
// times, as the command states them, should lie within 20 ms.
//
// usage: several_boards_bench [RUNS (default 3)] [SAMPLES (default 1500)]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Both limits are held against the worst run, not the median.
constexpr double kMostRatio = 1.5;
constexpr double kMostSpreadMs = 20.0;

struct Run {
    double seconds = 0;
    std::string err;
    // Stays -1 when the pipe could not be made, and is -1 too when a signal ended the program, so
    // a test for 0 catches these along with ordinary failures.
    int status = -1;
};

// The program run to its end, stdout thrown away, stderr kept.
Run Timed(const std::vector<std::string>& arguments, const std::string& ports) {
    int err[2];
    if (::pipe(err) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The caller's own TZ4870_ variables are dropped, so that settings in the shell cannot change
    // the run; the rest of the environment passes through.
    std::vector<std::string> environment{"TZ4870_PORTS=" + ports};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string(*entry).rfind("TZ4870_", 0) != 0) environment.emplace_back(*entry);
    }
    std::vector<char*> argv;
    for (const auto& arg : arguments) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // These pointers reach into the strings of environment, which must not change or go away
    // before the spawn.
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    // The parent's copy of the write end has to be closed before the read loop, or the loop would
    // never see the end of the stream.
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    Run run;
    char buffer[4096];
    // Reads to the end of the stream before waiting; in the other order a program that filled the
    // pipe would block while the parent waited for it.
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) run.err.append(buffer, static_cast<std::size_t>(n));
    ::close(err[0]);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    // Includes the program's start and exit, for one board and for three alike.
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// The milliseconds in "First samples of the 3 boards within X ms ...".
double SpreadMs(const std::string& err) {
    // The number starts 7 characters on, the length of "within ", and atof stops at the space
    // after it: "within 3.42 ms" gives 3.42. Without the phrase the result is -1, which main's
    // test for a spread of at least 0 turns into a FAIL.
    const auto at = err.find("within ");
    return at == std::string::npos ? -1.0 : std::atof(err.c_str() + at + 7);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    const std::string samples = argc > 2 ? argv[2] : "1500";
    int out[2];
    if (::pipe(out) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // One simulator serves all three boards, their settings parted by '|', each with a part and
    // seed of its own.
    std::string configuration = "part=TZ48016C-6;seed=1|part=TZ48010C-2;seed=2|part=TZ48018C-8;seed=3";
    char* simArgs[] = {const_cast<char*>(TZ4870_HX814_SIM), configuration.data(), nullptr};
    pid_t simulator = -1;
    if (posix_spawn(&simulator, simArgs[0], &actions, nullptr, simArgs, environ) != 0) return 1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The simulator keeps running, so its output is read a byte at a time and only up to the third
    // line end; waiting for the end of the stream would hang.
    std::string text;
    char c;
    while (std::count(text.begin(), text.end(), '\n') < 3 && ::read(out[0], &c, 1) == 1) text.push_back(c);
    std::string ports = text;
    // Turns the lines into the list given in TZ4870_PORTS: "a\nb\nc\n" becomes "a:b:c:", and the
    // last colon is then removed.
    std::replace(ports.begin(), ports.end(), '\n', ':');
    ports.pop_back();

    std::vector<double> ratios;
    std::vector<double> spreads;
    for (int i = 0; i < runs; ++i) {
        // The two captures run one after the other against the same simulator, so each ratio
        // compares neighbours in time.
        const Run one = Timed({TZ4870_CLI, "capture", "-n", samples, "--device", "PORT1"}, ports);
        const Run all = Timed({TZ4870_CLI, "capture", "-n", samples, "--all"}, ports);
        if (one.status != 0 || all.status != 0) {
            std::fprintf(stderr, "a capture failed: %s%s\n", one.err.c_str(), all.err.c_str());
            ::kill(simulator, SIGTERM);
            return 1;
        }
        ratios.push_back(all.seconds / one.seconds);
        spreads.push_back(SpreadMs(all.err));
        std::printf("run %d: one board %.3f s, three boards %.3f s, ratio %.2f, first samples within %.2f ms\n",
                    i + 1, one.seconds, all.seconds, ratios.back(), spreads.back());
    }
    ::kill(simulator, SIGTERM);
    ::waitpid(simulator, nullptr, 0);
    const auto [lowRatio, highRatio] = std::minmax_element(ratios.begin(), ratios.end());
    const auto [lowSpread, highSpread] = std::minmax_element(spreads.begin(), spreads.end());
    // The lowest spread is tested as well, because a single -1 from SpreadMs would otherwise pass
    // as a small value. Ratios of 1.10, 1.20 and 1.62 fail on the last alone.
    const bool good = *highRatio <= kMostRatio && *highSpread >= 0 && *highSpread <= kMostSpreadMs;
    std::printf("three boards / one board: %.2f to %.2f (limit %.1f); first samples within %.2f to %.2f ms "
                "(limit %.0f): %s\n",
                *lowRatio, *highRatio, kMostRatio, *lowSpread, *highSpread, kMostSpreadMs, good ? "PASS" : "FAIL");
    return good ? 0 : 1;
}
