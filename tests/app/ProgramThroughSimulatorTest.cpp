#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/ChildProcess.h"

namespace tz4870 {

// The real tz4870 program against hx814-sim over a pseudo-terminal, on a
// virtual X display (Xvfb) where one is installed and on the offscreen
// platform otherwise: it takes the controller up by itself, and a signal ends
// it the way File > Exit does.
namespace {

namespace fs = std::filesystem;

// Only a guard against hangs; every step takes well under it.
constexpr std::chrono::milliseconds kLimit{15000};

struct Simulator {
    ChildProcess process;
    std::string path;

    explicit Simulator(const std::string& configuration) : process({TZ4870_HX814_SIM, configuration}, {}) {
        path = process.ReadLine(kLimit).value_or("");
    }
    ~Simulator() {
        process.Signal(SIGTERM);
        process.Wait(kLimit);
    }
};

std::optional<std::string> XvfbPath() {
    for (const char* candidate : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (fs::exists(candidate)) return candidate;
    return std::nullopt;
}

// An X server of the test's own, or the offscreen platform without one.
struct Display {
    std::optional<ChildProcess> server;
    std::vector<std::string> environment;

    Display() {
        // The program's environment is the test's plus these; a display
        // inherited from the test's own would win over them.
        ::unsetenv("QT_QPA_PLATFORM");
        ::unsetenv("DISPLAY");
        if (const auto xvfb = XvfbPath()) {
            // Xvfb picks a free display and writes its number to the fd given.
            server.emplace(std::vector<std::string>{*xvfb, "-displayfd", "1", "-nolisten", "tcp"},
                           std::vector<std::string>{});
            if (const auto number = server->ReadLine(kLimit)) {
                environment = {"DISPLAY=:" + *number, "QT_QPA_PLATFORM=xcb"};
                return;
            }
        }
        environment = {"QT_QPA_PLATFORM=offscreen"};
    }
    ~Display() {
        if (server) {
            server->Signal(SIGTERM);
            server->Wait(kLimit);
        }
    }
};

// Whether a process running the program holds the path open.
bool ProgramHolds(const std::string& path) {
    std::error_code error;
    const fs::path program = fs::canonical(TZ4870_PROGRAM, error);
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        std::error_code ignored;
        if (fs::read_symlink(process.path() / "exe", ignored) != program) continue;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", ignored))
            if (fs::read_symlink(fd.path(), ignored) == path) return true;
    }
    return false;
}

bool WaitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + kLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class ProgramThroughSimulator : public ::testing::TestWithParam<int> {};

TEST_P(ProgramThroughSimulator, TakesTheControllerUpAndExitsInOrderOnTheSignal) {
    const fs::path appData = fs::temp_directory_path() / ("tz4870-window-test-" + std::to_string(getpid()));
    fs::remove_all(appData);
    fs::create_directories(appData);

    Simulator sim("part=TZ48012C-4;noise=300");
    ASSERT_EQ(sim.path.rfind("/dev/", 0), 0u) << sim.path;
    Display display;
    std::vector<std::string> environment = display.environment;
    environment.push_back("TZ4870_PORTS=" + sim.path);
    environment.push_back("APPDATA=" + appData.string());
    environment.push_back("HOME=" + appData.string());

    ChildProcess program({TZ4870_PROGRAM}, environment);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitFor([&] { return ProgramHolds(sim.path); })) << program.err;

    program.Signal(GetParam());
    const auto status = program.Wait(kLimit);
    ASSERT_TRUE(status.has_value()) << "the program did not end after the signal";
    EXPECT_EQ(*status, 0) << program.err;
    EXPECT_FALSE(ProgramHolds(sim.path));
    EXPECT_TRUE(fs::is_regular_file(appData / "VRL" / "tz4870" / "user_preferences.txt"))
        << "the preferences are written on the way out";
    fs::remove_all(appData);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramThroughSimulator, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "Sigterm" : "Sigint"; });

}  // namespace

}  // namespace tz4870
