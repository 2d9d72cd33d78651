// What a capture through hx814-sim on a pseudo-terminal costs at read-ahead
// K = 1, 8 and 64, as ratios of the same run (absolute rates drift on shared
// machines):
//   1. DataCapture::ReadSample over the serial backend against a bare loop on
//      the same kind of pty, which writes the same commands at the same
//      points and reads the same replies with plain read(): wall and CPU time
//      of this process (the simulator runs in its own), medians of alternate
//      rounds. Target at K = 64: CPU time at most 1.3x the bare loop's.
//   2. With --baseline CLI: `tz4870-cli capture` of this build against the
//      given build's, alternately, each from a fresh simulator with the same
//      seed; wall and CPU time of the child, medians, and whether the codes
//      are the same. Target at K = 1 and 8: this build at least 0.95x as fast.
//
// usage: bulk_read_bench [--rounds R] [--baseline PATH_TO_OTHER_TZ4870_CLI]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "acquisition/DataCapture.h"
#include "acquisition/PartCoding.h"
#include "platform/usb/SerialUsbDriver.h"

extern char** environ;

using namespace tz4870;

namespace {

// The fixed seed lets two runs from fresh simulators be compared code by code; kPart and kBoard
// below have to describe this same part.
constexpr const char* kConfiguration = "part=TZ48018C-8;seed=7";
constexpr const wchar_t* kPart = L"TZ48018C-8";
constexpr const wchar_t* kBoard = L"HX7010A";
constexpr const char* kReadCommand = "xRRRXZ";  // the part's sample command
// BareLoop cuts the byte stream into replies by this length alone, so a wrong value would shift
// every reply after the first.
constexpr std::size_t kReplyLength = 7;         // six digits and the line feed
constexpr int kDepths[] = {1, 8, 64};

int SamplesAt(int readAhead) {
    // Any depth other than 1 and 8 gets 200000 samples, which matters when kDepths gains an entry.
    return readAhead == 1 ? 4000 : readAhead == 8 ? 40000 : 200000;
}

struct Cost {
    double wall = 0;
    double cpu = 0;
};

double CpuSeconds() {
    // This clock counts all threads of the process, so a thread the driver might run is charged to
    // the link, while the simulator, a child process, is not.
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double WallSeconds() {
    // The steady clock cannot be set back or forward during a run; its value means something only
    // as a difference.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Takes a copy because it sorts. An even count gives the mean of the middle two, so {1, 2, 4, 9}
// gives 3. The list must not be empty, which main ensures by running at least one round.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// hx814-sim started afresh; stopped with the object.
class Simulator {
  public:
    // Starts the simulator with its standard output on a pipe and takes the first line it prints
    // as the name of its pseudo-terminal. The constructor returns only once that name is known, so
    // the terminal can be opened straight away.
    Simulator() {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string program = TZ4870_HX814_SIM;
        std::string argument = kConfiguration;
        char* argv[] = {program.data(), argument.data(), nullptr};
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // This process has closed its copy of the write end by now. With the copy open, the read
        // loop below would never see end of file if the simulator died before printing a line.
        if (spawned != 0) {
            ::close(out[0]);
            throw std::runtime_error("cannot start hx814-sim");
        }
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') path.push_back(c);
        ::close(out[0]);
        if (path.empty()) throw std::runtime_error("hx814-sim named no terminal");
    }
    // Waits after the signal, so the simulator is gone and reaped before the next one starts and
    // does not compete with it for the processor.
    ~Simulator() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    // A copy would signal and wait for the same process a second time.
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    std::string path;

  private:
    // The destructor runs only for an object whose spawn succeeded, so -1, which would make kill
    // address every process it may signal, does not reach it.
    pid_t pid = -1;
};

// Times the link alone: starting the simulator, resetting the link and reserving memory come
// before the clocks are read. The simulator is declared first so that it outlives the link that
// has its terminal open.
Cost ThroughTheLink(int readAhead, int samples, std::vector<std::int32_t>& codes) {
    const Simulator simulator;
    DataCapture link(std::make_shared<SerialUsbDriver>(simulator.path));
    link.Reset();
    link.SetReadAhead(readAhead);
    codes.clear();
    codes.reserve(static_cast<std::size_t>(samples));
    const double wall = WallSeconds();
    const double cpu = CpuSeconds();
    // ReadSample is told how many samples are still wanted, this one included, from `samples` down
    // to 1. BareLoop caps its top-ups with the same count.
    for (int i = 0; i < samples; ++i) codes.push_back(link.ReadSample(samples - i));
    // Both clocks are read before the locals are destroyed, so closing the link and stopping the
    // simulator are not in the cost.
    return {WallSeconds() - wall, CpuSeconds() - cpu};
}

// The least a program can do for the same exchange: top up at half as the
// link does, read whatever has arrived of the replies owed, and decode the
// digits of each whole reply.
Cost BareLoop(int readAhead, int samples, std::vector<std::int32_t>& codes) {
    const Simulator simulator;
    // O_NONBLOCK makes read return at once when nothing has arrived, so that waiting is left to
    // poll; O_NOCTTY keeps the pty from becoming this process's controlling terminal.
    const int fd = ::open(simulator.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw std::runtime_error("cannot open " + simulator.path);
    // Raw mode is needed because a terminal's default settings would echo the replies back to the
    // simulator and rewrite line ends on the way.
    termios settings{};
    ::tcgetattr(fd, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(fd, TCSANOW, &settings);

    // The optional is dereferenced unchecked, so kPart and kBoard must be a pair that PartCoding
    // knows.
    const PartCoding coding = *PartCoding::For(kPart, kBoard);
    const std::size_t length = std::strlen(kReadCommand);
    std::string commands;
    // Holds a full depth of commands, so that a top-up of any size is one write of a prefix of
    // this string.
    for (int i = 0; i < readAhead; ++i) commands += kReadCommand;
    // Room for the replies of the deepest read-ahead; `readAhead` must not exceed kMaxReadAhead,
    // or the reads below could run past the end.
    char replies[DataCapture::kMaxReadAhead * kReplyLength];
    // `held` counts the bytes in the buffer from its start, used ones included, and `next` is the
    // offset of the first unused one, so held - next bytes are waiting.
    std::size_t held = 0;
    std::size_t next = 0;
    int inFlight = 0;
    codes.clear();
    codes.reserve(static_cast<std::size_t>(samples));

    const double wall = WallSeconds();
    const double cpu = CpuSeconds();
    for (int i = 0; i < samples; ++i) {
        // Tops up once half or less is outstanding. With K = 8 the first pass writes 8 commands,
        // and when 4 are left it writes 4 more; with K = 1 a command goes out only after the last
        // reply was used. Near the end samples - i is the cap, so no command is sent whose reply
        // nobody would read.
        if (inFlight * 2 <= readAhead) {
            const int more = std::min(readAhead, samples - i) - inFlight;
            if (more > 0 && ::write(fd, commands.data(), static_cast<std::size_t>(more) * length) < 0) {
                throw std::runtime_error("write failed");
            }
            inFlight += std::max(more, 0);
        }
        // Less than one whole reply is left, so the remainder moves to the front. After that
        // `held` counts unused bytes alone, which the read size below relies on.
        if (held - next < kReplyLength) {
            std::memmove(replies, replies + next, held - next);
            held -= next;
            next = 0;
            while (held < kReplyLength) {
                // Asks for all bytes still owed, however many replies that is: with 4 commands in
                // flight and 3 bytes held, 4 * 7 - 3 = 25. The top-up above leaves at least one
                // command in flight, so the size is not zero here.
                const ssize_t n =
                    ::read(fd, replies + held, static_cast<std::size_t>(inFlight) * kReplyLength - held);
                if (n > 0) {
                    held += static_cast<std::size_t>(n);
                    continue;
                }
                // No data or a failed read both lead here; a second without input ends the
                // benchmark instead of hanging it.
                pollfd waiter{fd, POLLIN, 0};
                if (::poll(&waiter, 1, 1000) <= 0) throw std::runtime_error("bare loop lost a reply");
            }
        }
        // A reply that does not parse is decoded as 0 and the run goes on, so it can come to light
        // only when the codes are compared.
        codes.push_back(coding.Decode(coding.ParseFrame(replies + next).value_or(0)));
        next += kReplyLength;
        --inFlight;
    }
    const Cost cost{WallSeconds() - wall, CpuSeconds() - cpu};
    ::close(fd);
    return cost;
}

// `output` is the whole standard output of the command, kept so that two builds can be compared
// byte for byte.
struct CliRun {
    Cost cost;
    std::string output;
};

// Runs one capture command against its own simulator. Unlike ThroughTheLink, the cost covers the
// whole life of the process, with program start, opening the port and printing.
CliRun CaptureCommand(const std::string& cli, int readAhead, int samples) {
    const Simulator simulator;
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep a read end of its own output pipe, or it would not notice if this
    // process went away.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> arguments = {
        cli, "capture", "-n", std::to_string(samples), "--read-ahead", std::to_string(readAhead)};
    std::vector<char*> argv;
    // The pointers lead into `arguments`, which must not change until the spawn is done; the same
    // holds for `environment` below.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // This is the child's entire environment, so TZ4870_BAUD, TZ4870_DEVICE and the like from the
    // calling shell affect neither build. The "0" selects the serial backend.
    std::vector<std::string> environment = {"TZ4870_PORTS=" + simulator.path, "TZ4870_SIMULATE=0",
                                            "HOME=/tmp"};
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t child = -1;
    const double wall = WallSeconds();
    const int spawned = posix_spawn(&child, cli.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + cli);
    }
    CliRun run;
    char buffer[65536];
    // The output is drained to end of file before waiting for the child. Waiting first could
    // deadlock, since a child that fills the pipe blocks until someone reads. A read that fails,
    // as when interrupted, is tried again.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) run.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    // wait4 reports the usage of this one child, whereas RUSAGE_CHILDREN would add up all children
    // reaped so far, simulators included.
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    run.cost.wall = WallSeconds() - wall;
    run.cost.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(cli + " capture failed");
    return run;
}

// Runs link and bare loop in turn at each depth and prints the medians. The result says only
// whether the codes agreed; the CPU target is printed for the reader and not enforced.
bool CompareWithBareLoop(int rounds) {
    bool same = true;
    std::printf("capture through hx814-sim, link against a bare loop (medians of %d rounds)\n", rounds);
    for (const int k : kDepths) {
        const int samples = SamplesAt(k);
        std::vector<double> linkWall, linkCpu, bareWall, bareCpu;
        std::vector<std::int32_t> linkCodes, bareCodes;
        for (int round = 0; round < rounds; ++round) {
            const Cost link = ThroughTheLink(k, samples, linkCodes);
            const Cost bare = BareLoop(k, samples, bareCodes);
            linkWall.push_back(link.wall);
            linkCpu.push_back(link.cpu);
            bareWall.push_back(bare.wall);
            bareCpu.push_back(bare.cpu);
        }
        // Both runs clear their vector first, so after the loop the two hold the last round's
        // codes.
        same = same && linkCodes == bareCodes;
        std::printf(
            "  K=%-2d %6d samples: link %.3f s wall %.3f s CPU, bare %.3f s wall %.3f s CPU, "
            "ratio wall %.2f CPU %.2f%s%s\n",
            k, samples, Median(linkWall), Median(linkCpu), Median(bareWall), Median(bareCpu),
            Median(linkWall) / Median(bareWall), Median(linkCpu) / Median(bareCpu),
            k == 64 ? " (target CPU <= 1.3)" : "", linkCodes == bareCodes ? "" : ", codes DIFFERENT");
    }
    return same;
}

// Like CompareWithBareLoop, but with whole programs; the speed target is again printed and not
// enforced.
bool CompareWithBaseline(const std::string& baseline, int rounds) {
    const std::string own = TZ4870_CLI;
    bool same = true;
    std::printf("tz4870-cli capture, this build against %s (medians of %d alternate rounds)\n",
                baseline.c_str(), rounds);
    for (const int k : kDepths) {
        const int samples = SamplesAt(k);
        std::vector<double> ownWall, ownCpu, baseWall, baseCpu;
        for (int round = 0; round < rounds; ++round) {
            // Alternating which goes first evens out a machine that speeds up or slows down.
            const bool ownFirst = round % 2 == 0;
            const CliRun first = CaptureCommand(ownFirst ? own : baseline, k, samples);
            const CliRun second = CaptureCommand(ownFirst ? baseline : own, k, samples);
            const CliRun& mine = ownFirst ? first : second;
            const CliRun& theirs = ownFirst ? second : first;
            same = same && mine.output == theirs.output;
            ownWall.push_back(mine.cost.wall);
            ownCpu.push_back(mine.cost.cpu);
            baseWall.push_back(theirs.cost.wall);
            baseCpu.push_back(theirs.cost.cpu);
        }
        // Speed is the baseline's time over this build's, so 2.0 s against 1.6 s prints 1.25x and
        // a value above 1 means this build is faster.
        std::printf(
            "  K=%-2d %6d samples: this %.3f s wall %.3f s CPU, baseline %.3f s wall %.3f s CPU, "
            "speed against baseline wall %.2fx CPU %.2fx%s, codes %s\n",
            k, samples, Median(ownWall), Median(ownCpu), Median(baseWall), Median(baseCpu),
            Median(baseWall) / Median(ownWall), Median(baseCpu) / Median(ownCpu),
            k == 64 ? "" : " (target >= 0.95)", same ? "identical" : "DIFFERENT");
    }
    return same;
}

}  // namespace

// Exits with 0 when all codes agree, 1 when they differ or a run fails, and 2 for a bad command
// line. Missed targets do not change the exit code.
int main(int argc, char** argv) {
    int rounds = 5;
    std::string baseline;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, and max turns that into the one round
            // Median needs.
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--baseline" && i + 1 < argc) {
            baseline = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: bulk_read_bench [--rounds R] [--baseline PATH_TO_OTHER_TZ4870_CLI]\n");
            return 2;
        }
    }
    try {
        bool same = CompareWithBareLoop(rounds);
        // The call stands left of && so that the baseline is measured even after the first
        // comparison found a difference.
        if (!baseline.empty()) same = CompareWithBaseline(baseline, rounds) && same;
        return same ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bulk_read_bench: %s\n", error.what());
        return 1;
    }
}
