// What publishing costs a log: `tz4870-cli log` of 1,000,000 points from the
// in-process simulator on its virtual clock (as fast as the host allows),
// with and without --publish to a mosquitto on a free loopback port, the two
// taking turns. Reports the medians of the program's own CPU time (user +
// system, from wait4; the broker's is not counted) and wall time, as ratios
// of the same run. Targets: CPU at most 1.3 times, wall at most 1.1 times.
//
// usage: publish_bench [POINTS (default 1000000)] [ROUNDS (default 5)]
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Seconds used by one run of the program.
struct Cost {
    double cpu = 0;
    double wall = 0;
};

// Takes both lists by value because posix_spawn wants mutable char pointers, which point into
// these strings and must stay valid until it returns. The caller owns the returned pid and has to
// wait for it.
pid_t Spawn(std::vector<std::string> arguments, std::vector<std::string> environment, bool quiet) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Drops inherited TZ4870_ variables, so settings in the user's shell cannot alter the measured
    // run; the ones passed in by the caller are already in the list.
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("TZ4870_", 0) != 0) environment.emplace_back(*entry);
    std::vector<char*> envp;
    // Pointers are taken only once the list has stopped growing, since a reallocation would move
    // the strings and leave them dangling.
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // The program's path is used as given, without a PATH search, and failure comes back as the
    // return value rather than through errno.
    const int spawned = posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + arguments[0]);
    return pid;
}

// wait4 fills in the usage of this one child, so neither the bench nor the broker enters the CPU
// time. The wall time runs from before the spawn until the child is reaped and so includes its
// startup.
Cost Run(const std::vector<std::string>& arguments) {
    const auto start = Clock::now();
    const pid_t pid = Spawn(arguments, {"TZ4870_SIMULATE=seed=3;clock=virtual"}, true);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // A death by signal counts as a failure too; main catches the exception and exits with 2.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the log failed");
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), wall};
}

// sin_port stays 0, so the kernel picks an unused port at bind and getsockname reads it back. The
// socket is closed before returning so that the broker can bind the same number.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// Sorts its own copy, so the caller's order is kept. An even count gives the upper middle value:
// of 4 values, the third smallest. The list must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string points = argc > 1 ? argv[1] : "1000000";
    // atoi gives 0 for text that is no number; raising it to 1 guarantees each Median at least one
    // value.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const auto folder =
        std::filesystem::temp_directory_path() / ("tz4870-publish-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const int port = FreePort();
    {
        // The stream is closed at the end of this block, so the configuration is complete on disk
        // before the broker reads it.
        std::ofstream config(folder / "mosquitto.conf");
        // As the README advises for a broker on the same network: acknowledgements at once.
        config << "listener " << port
               << " 127.0.0.1\npersistence false\nallow_anonymous true\nset_tcp_nodelay true\n";
        // Mosquitto started as root switches to another account unless the configuration names
        // one; this keeps it on the current user.
        if (const passwd* me = ::getpwuid(::getuid())) config << "user " << me->pw_name << "\n";
    }
    const pid_t broker = Spawn({"/usr/sbin/mosquitto", "-c", (folder / "mosquitto.conf").string()}, {}, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string file = (folder / "log.adc").string();
    const std::vector<std::string> plain{TZ4870_CLI, "log",  "-f",       "-o", file,
                                         "--points", points, "--period", "0"};
    std::vector<std::string> published = plain;
    published.insert(published.end(), {"--publish", "mqtt://127.0.0.1:" + std::to_string(port)});
    std::vector<double> plainCpu, plainWall, publishCpu, publishWall;
    int status = 0;
    try {
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                // Round 0 runs plain then publishing, round 1 publishing then plain, so a slow
                // drift of the machine's speed does not always fall on the same side.
                const bool publishing = (round + turn) % 2 == 1;
                const Cost cost = Run(publishing ? published : plain);
                (publishing ? publishCpu : plainCpu).push_back(cost.cpu);
                (publishing ? publishWall : plainWall).push_back(cost.wall);
            }
        }
        // A ratio of two medians, not a median of per-round ratios.
        const double cpu = Median(publishCpu) / Median(plainCpu);
        const double wall = Median(publishWall) / Median(plainWall);
        std::printf("log of %s points, median of %d rounds:\n", points.c_str(), rounds);
        std::printf("  CPU:  with --publish %.3f s, without %.3f s, ratio %.2f (target <= 1.3)\n",
                    Median(publishCpu), Median(plainCpu), cpu);
        std::printf("  wall: with --publish %.3f s, without %.3f s, ratio %.2f (target <= 1.1)\n",
                    Median(publishWall), Median(plainWall), wall);
        // Exit status 0 means both targets were met, 1 that one was exceeded, 2 (below) that a run
        // failed.
        status = cpu <= 1.3 && wall <= 1.1 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "publish_bench: %s\n", error.what());
        status = 2;
    }
    ::kill(broker, SIGTERM);
    ::waitpid(broker, nullptr, 0);
    // Comes after the broker has been reaped, as its configuration lives in this folder.
    std::filesystem::remove_all(folder);
    return status;
}
