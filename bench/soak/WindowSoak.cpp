// The window soak: the real main window collecting from hx814-sim for a
// given time while the simulator is killed and started again at random
// intervals (an unplug and a replug), doing what a user does: answering the
// error box and pressing Collect again once the controller is back. It
// reports samples read, the boxes shown, the replugs taken up again, the
// window's memory and open files at start and end, and how long a synthetic
// click waits for the window's event loop. Never part of the test run.
//
//   window_soak [--minutes M] [--seed S] [--up MIN:MAX] [--down MIN:MAX]
//               [--config CONFIGURATION] [--sim PATH]
//               [--click-limit-ms MS] [--rss-limit-mb MB] [--answer-delay-ms MS]
//               [--verbose]
//
// Exit status 0 when every replug that stayed plugged in at least 8 s was
// taken up again, every click was answered within the limit and VmRSS grew
// by at most its limit; 1 when one of them failed (or the window hung: the
// soak then reports it and ends a minute after the run); 2 when the soak
// could not run.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/HostClock.h"
#include "acquisition/SampleWindow.h"
#include "app/Ctz4870Dlg.h"
#include "backends/UsbDriverFromEnvironment.h"
#include "platform/hotplug/DeviceMonitor.h"
#include "platform/shell/Shell.h"
#include "platform/usb/ForwardingUsbDriver.h"
#include "ui/ControlId.h"

using namespace tz4870;

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// A replug is judged only when the controller stayed at least this long
// (time for a user to press Collect after 5 s without a sign of it, and for
// the reset); shorter ones try the unplug during a reset or a probe.
constexpr std::int64_t kJudgeAfterNs = 8 * kNsPerSecond;
// A user who sees no sign of the controller this long after plugging it in
// presses Collect all the same.
constexpr std::int64_t kImpatientNs = 5 * kNsPerSecond;
constexpr std::int64_t kClickPeriodNs = 200 * kNsPerMs;
constexpr std::int64_t kHangWarningNs = 10 * kNsPerSecond;

// --verbose: a timeline of plugs, boxes, presses and slow clicks on stderr.
bool verbose = false;
std::int64_t timelineStartNs = 0;

__attribute__((format(printf, 1, 2))) void Event(const char* format, ...) {
    if (!verbose) return;
    // One write per line: the plug thread and the window's thread both tell.
    char line[512];
    const int prefix = std::snprintf(line, sizeof line, "%9.3f s  ",
                                     static_cast<double>(HostNowNs() - timelineStartNs) / kNsPerSecond);
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + prefix, sizeof line - static_cast<std::size_t>(prefix) - 1, format, args);
    va_end(args);
    std::strcat(line, "\n");
    std::fputs(line, stderr);
}

struct Range {
    double min = 0;
    double max = 0;
};

struct Options {
    double minutes = 10;
    unsigned seed = 1;
    Range up{1, 30};
    Range down{0.2, 4};
    std::string config = "1";
    std::string sim = TZ4870_HX814_SIM;
    double clickLimitMs = 100;
    double rssLimitMb = 5;
    // How long a replugged controller keeps silent after its port appears.
    double answerDelayMs = 0;
};

constexpr const char* kUsage =
    "usage: window_soak [--minutes M] [--seed S] [--up MIN:MAX] [--down MIN:MAX]\n"
    "                   [--config CONFIGURATION] [--sim PATH] [--click-limit-ms MS]\n"
    "                   [--rss-limit-mb MB] [--answer-delay-ms MS] [--verbose]\n\n"
    "Keeps the main window collecting from hx814-sim for M minutes (default 10)\n"
    "while the simulator is killed (SIGKILL) after an up time drawn from MIN:MAX\n"
    "seconds (default 1:30) and started again after a down time (default 0.2:4),\n"
    "the times drawn from a generator seeded with S (default 1). The window\n"
    "reaches the simulator through the serial backend, at a symbolic link that\n"
    "is removed on every unplug and made again on every replug. CONFIGURATION\n"
    "is hx814-sim's (default 1). A line every minute and a report at the end;\n"
    "exit 0 when every replug that lasted at least 8 s was taken up again\n"
    "(samples flowing), every synthetic click was answered within MS (default\n"
    "100) and VmRSS grew by at most MB (default 5).\n"
    "Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.\n"
    "--answer-delay-ms keeps the simulator silent (stopped) for MS after its port\n"
    "appears on each plug, as a controller slow to answer after plugging in.\n"
    "--verbose prints a timeline of plugs, boxes, presses, slow clicks and\n"
    "events, and the window thread's waits in the driver, on stderr.\n";

bool ParseDouble(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && value >= 0;
}

bool ParseRange(const std::string& text, Range& range) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::string low = text.substr(0, colon);
    const std::string high = text.substr(colon + 1);
    return ParseDouble(low.c_str(), range.min) && ParseDouble(high.c_str(), range.max) &&
           range.min <= range.max;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (name == "--verbose") {
            verbose = true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const char* value = argv[++i];
        double number = 0;
        if (name == "--minutes" && ParseDouble(value, number) && number > 0) {
            options.minutes = number;
        } else if (name == "--seed" && ParseDouble(value, number) && number <= 4294967295.0) {
            options.seed = static_cast<unsigned>(number);
        } else if (name == "--up" && ParseRange(value, options.up) && options.up.min > 0) {
        } else if (name == "--down" && ParseRange(value, options.down)) {
        } else if (name == "--config") {
            options.config = value;
        } else if (name == "--sim") {
            options.sim = value;
        } else if (name == "--answer-delay-ms" && ParseDouble(value, number)) {
            options.answerDelayMs = number;
        } else if (name == "--click-limit-ms" && ParseDouble(value, number)) {
            options.clickLimitMs = number;
        } else if (name == "--rss-limit-mb" && ParseDouble(value, number)) {
            options.rssLimitMb = number;
        } else {
            return std::nullopt;
        }
    }
    // Such a run could only ever end "replugs FAILED": none of its replugs
    // would be judged.
    if (options.up.max * kNsPerSecond < kJudgeAfterNs) {
        std::fprintf(
            stderr,
            "window_soak: --up %g:%g never keeps the controller plugged in the %g s a replug is judged "
            "after; give a MAX of at least that\n",
            options.up.min, options.up.max, static_cast<double>(kJudgeAfterNs) / kNsPerSecond);
        return std::nullopt;
    }
    return options;
}

// A field of /proc/self/status in kB (VmRSS, VmHWM), or a count (Threads).
long StatusField(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

int OpenFiles() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.') ++count;
        }
        ::closedir(dir);
    }
    return count - 1;  // the directory itself
}

struct Resources {
    long rssKb = 0;
    long threads = 0;
    int files = 0;

    static Resources Now() { return {StatusField("VmRSS"), StatusField("Threads"), OpenFiles()}; }
};

double Mb(long kb) {
    return static_cast<double>(kb) / 1024.0;
}

double Ms(std::int64_t ns) {
    return static_cast<double>(ns) / static_cast<double>(kNsPerMs);
}

// Nearest rank.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int) {
    stopSignal = 1;
}

// One time the simulator was up: from its start to its kill (0 while up).
struct Plug {
    std::int64_t startNs = 0;
    std::int64_t endNs = 0;
};

// Starts hx814-sim, points the link at its terminal, kills it after a random
// up time, removes the link, waits a random down time and starts it again,
// on a thread of its own so that the window's thread never waits for it.
class Plugger {
  public:
    Plugger(const Options& options, std::string link)
        : options(options), link(std::move(link)), random(options.seed) {}
    ~Plugger() { Stop(); }

    // The first plug, before the window exists; false with the reason.
    bool Start(std::string& error) {
        if (!Spawn(error)) return false;
        thread = std::thread([this] { Run(); });
        return true;
    }

    void Stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
        Kill();
    }

    std::vector<Plug> Plugs() const {
        std::lock_guard lock(mutex);
        return plugs;
    }
    int SpawnFailures() const {
        std::lock_guard lock(mutex);
        return spawnFailures;
    }

  private:
    void Run() {
        for (;;) {
            if (!Wait(Draw(options.up))) return;
            Kill();
            if (!Wait(Draw(options.down))) return;
            std::string error;
            if (!Spawn(error)) {
                std::fprintf(stderr, "window_soak: %s\n", error.c_str());
                std::lock_guard lock(mutex);
                ++spawnFailures;
            }
        }
    }

    double Draw(const Range& range) {
        return std::uniform_real_distribution<double>(range.min, range.max)(random);
    }

    // False when stopped meanwhile.
    bool Wait(double seconds) {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
    }

    bool Spawn(std::string& error) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            error = std::string("pipe: ") + std::strerror(errno);
            return false;
        }
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child == 0) {
            // Dies with this thread's process, should the soak itself die.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            ::dup2(out[1], STDOUT_FILENO);
            ::execl(options.sim.c_str(), options.sim.c_str(), options.config.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        if (child < 0) {
            ::close(out[0]);
            error = std::string("fork: ") + std::strerror(errno);
            return false;
        }
        // The first line is the terminal's path.
        std::string path;
        char c = 0;
        pollfd waiter{out[0], POLLIN, 0};
        while (::poll(&waiter, 1, 10000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') path.push_back(c);
        ::close(out[0]);
        if (c != '\n' || path.empty()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            error = options.sim + " '" + options.config + "' printed no terminal path";
            return false;
        }
        // A controller slow to answer after its port appears: the simulator
        // stopped meanwhile.
        if (options.answerDelayMs > 0) ::kill(child, SIGSTOP);
        // Replaced in one step, as udev makes a device's node.
        const std::string temporary = link + ".new";
        std::filesystem::remove(temporary);
        if (::symlink(path.c_str(), temporary.c_str()) != 0 ||
            ::rename(temporary.c_str(), link.c_str()) != 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            error = "cannot link " + link + " to " + path + ": " + std::strerror(errno);
            return false;
        }
        {
            std::lock_guard lock(mutex);
            pid = child;
            plugs.push_back({HostNowNs(), 0});
            Event("plug %zu: hx814-sim %d on %s", plugs.size() - 1, static_cast<int>(child), path.c_str());
        }
        if (options.answerDelayMs > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(options.answerDelayMs));
            ::kill(child, SIGCONT);
            Event("hx814-sim %d answers", static_cast<int>(child));
        }
        return true;
    }

    // The unplug: the controller stops answering and its node disappears.
    void Kill() {
        pid_t victim = 0;
        {
            std::lock_guard lock(mutex);
            victim = pid;
            pid = 0;
            if (victim != 0 && !plugs.empty()) plugs.back().endNs = HostNowNs();
        }
        if (victim == 0) return;
        Event("unplug: kill -9 %d", static_cast<int>(victim));
        ::kill(victim, SIGKILL);
        ::unlink(link.c_str());
        ::waitpid(victim, nullptr, 0);
    }

    const Options options;
    const std::string link;
    std::mt19937 random;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    pid_t pid = 0;
    std::vector<Plug> plugs;
    int spawnFailures = 0;
    std::thread thread;
};

// The backend as the window gets it, timing what the window's own thread
// spends waiting in it (a probe or a reset run there, not on a worker).
// A forwarding decorator, so the hot-plug monitor finds the backend under it
// as it does under the product's own decorators.
class WatchedUsbDriver : public ForwardingUsbDriver {
  public:
    explicit WatchedUsbDriver(std::shared_ptr<UsbDriver> inner)
        : ForwardingUsbDriver(std::move(inner)), windowThread(std::this_thread::get_id()) {}

    int CountDevices(std::uint32_t& count) override {
        return Timed([&] { return Inner()->CountDevices(count); });
    }
    int OpenBySerialNumber(const std::string& serialNumber, UsbHandle& handle) override {
        return Timed([&] { return Inner()->OpenBySerialNumber(serialNumber, handle); });
    }
    int Write(UsbHandle handle, const void* data, std::size_t count, std::size_t& written) override {
        return Timed([&] { return Inner()->Write(handle, data, count, written); });
    }
    int Read(UsbHandle handle, void* buffer, std::size_t count, std::size_t& received) override {
        const std::int64_t start = HostNowNs();
        const int status = Timed([&] { return Inner()->Read(handle, buffer, count, received); });
        if (OnWindowThread() && received < count)
            Event("window's thread: read of %zu bytes got %zu after %.1f ms", count, received,
                  Ms(HostNowNs() - start));
        return status;
    }
    void SleepMs(const std::string& serialNumber, std::uint32_t ms) override {
        if (OnWindowThread()) {
            Event("window's thread: the link sleeps %u ms", ms);
            ++windowSleeps;
        }
        Timed([&] {
            Inner()->SleepMs(serialNumber, ms);
            return 0;
        });
    }

    // The window's thread's time in the driver, and how often the link made it sleep.
    double WindowThreadSeconds() const { return static_cast<double>(windowThreadNs.load()) / kNsPerSecond; }
    int WindowThreadSleeps() const { return windowSleeps.load(); }

  private:
    bool OnWindowThread() const { return std::this_thread::get_id() == windowThread; }

    template <typename Call>
    int Timed(Call call) {
        if (!OnWindowThread()) return call();
        const std::int64_t start = HostNowNs();
        const int status = call();
        windowThreadNs += HostNowNs() - start;
        return status;
    }

    const std::thread::id windowThread;
    std::atomic<std::int64_t> windowThreadNs{0};
    std::atomic<int> windowSleeps{0};
};

// What a user at the window answers. Every box is counted by its title and
// text; the device prompt is answered OK while the controller is plugged
// in, Cancel otherwise; every other box with its first button.
class SoakShell : public Shell {
  public:
    explicit SoakShell(std::function<bool()> plugged) : plugged(std::move(plugged)) {}

    ShellAnswer ShowMessageBox(const MessageBoxRequest& request) override {
        ++boxes[request.title + ": " + request.text];
        Event("box: %s: %s", request.title.c_str(), request.text.c_str());
        if (request.title == "Collection Error") ++collectionErrors;
        switch (request.buttons) {
            case ShellButtons::OkCancel:
                return plugged() ? ShellAnswer::Ok : ShellAnswer::Cancel;
            case ShellButtons::YesNo:
            case ShellButtons::YesNoCancel:
                return ShellAnswer::No;
            case ShellButtons::RetryCancel:
                return ShellAnswer::Cancel;
            case ShellButtons::Ok:
                break;
        }
        return ShellAnswer::Ok;
    }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<PrintSettings> PrintDialog(const PrintRequest&) override { return std::nullopt; }
    std::optional<std::uint32_t> PickColor(ShellOwner, std::uint32_t) override { return std::nullopt; }
    DialogResult RunModal(std::string_view, const std::function<DialogResult()>&) override {
        return DialogResult::Cancel;
    }
    bool OpenUrl(const std::string&) override { return false; }
    // As the desktop shell: the window's thread really waits.
    void Sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }

    std::map<std::string, int> boxes;
    int collectionErrors = 0;

  private:
    std::function<bool()> plugged;
};

// A mouse click on a control that does nothing with it, posted from a thread
// of its own every 200 ms as the window system would deliver it, and timed
// until the window's thread handles it. Posted from outside, the time
// includes every stretch the window's thread spends away from its loop (a
// timer on that thread would only start counting after it). Beside each
// time, how much of it the window's thread spent ready to run but waiting
// for a CPU (its run-queue wait in /proc), which tells a busy machine from
// a busy window.
class ClickProbe : public QObject {
  public:
    struct Click {
        double ms = 0;
        double cpuWaitMs = 0;
    };

    // Made on the window's thread.
    explicit ClickProbe(QWidget* target)
        : target(target),
          device(QPointingDevice::primaryPointingDevice()),
          schedstat(::open(("/proc/self/task/" + std::to_string(::gettid()) + "/schedstat").c_str(),
                           O_RDONLY | O_CLOEXEC)) {
        target->installEventFilter(this);
        clicks.reserve(1 << 16);
    }
    ~ClickProbe() override {
        Stop();
        if (schedstat >= 0) ::close(schedstat);
    }

    // Past `giveUpNs` with the window still not done, the soak reports the
    // hang and ends the process: a hung window never returns to report.
    void Start(std::int64_t giveUpNs) {
        thread = std::thread([this, giveUpNs] { Run(giveUpNs); });
    }
    void Stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

    std::vector<Click> Clicks(std::size_t from = 0) const {
        std::lock_guard lock(mutex);
        return {clicks.begin() + static_cast<std::ptrdiff_t>(std::min(from, clicks.size())), clicks.end()};
    }
    // The age of a click not yet answered (0 when none waits).
    double PendingMs() const {
        const std::int64_t posted = postedNs.load();
        return posted == 0 ? 0 : Ms(HostNowNs() - posted);
    }
    int HangWarnings() const { return hangWarnings.load(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != target) return false;
        if (event->type() == QEvent::MouseButtonPress) return true;
        if (event->type() != QEvent::MouseButtonRelease) return false;
        const std::int64_t now = HostNowNs();
        const std::int64_t posted = postedNs.exchange(0);
        if (posted != 0) {
            const Click click{Ms(now - posted), Ms(std::max<std::int64_t>(CpuWaitNs() - postedCpuWaitNs, 0))};
            std::lock_guard lock(mutex);
            clicks.push_back(click);
            if (click.ms > 20)
                Event("click answered after %.1f ms (%.1f ms of it waiting for a CPU)", click.ms,
                      click.cpuWaitMs);
        }
        return true;
    }

  private:
    // The window's thread's time ready to run but not running, so far.
    std::int64_t CpuWaitNs() const {
        char text[96] = {};
        if (schedstat < 0 || ::pread(schedstat, text, sizeof text - 1, 0) <= 0) return 0;
        const char* wait = std::strchr(text, ' ');
        return wait == nullptr ? 0 : std::strtoll(wait + 1, nullptr, 10);
    }

    void Run(std::int64_t giveUpNs) {
        const QPointF inside(5, 5);
        bool warned = false;
        std::unique_lock lock(mutex);
        while (!wake.wait_for(lock, std::chrono::nanoseconds(kClickPeriodNs), [this] { return stopping; })) {
            const std::int64_t now = HostNowNs();
            const std::int64_t posted = postedNs.load();
            if (now > giveUpNs) {
                std::fprintf(
                    stderr,
                    "window_soak: the run is over but the window's thread has not answered a click for "
                    "%.1f s: it hangs; giving up\n",
                    posted == 0 ? 0.0 : Ms(now - posted) / 1000.0);
                std::fflush(stdout);
                std::_Exit(1);
            }
            if (posted != 0) {
                if (!warned && now - posted > kHangWarningNs) {
                    warned = true;
                    ++hangWarnings;
                    std::fprintf(stderr,
                                 "window_soak: a click has waited %.1f s: the window does not answer\n",
                                 Ms(now - posted) / 1000.0);
                }
                continue;
            }
            warned = false;
            // Timed from just before the release is posted, the event the
            // filter answers; the press goes first, as from a mouse.
            QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, inside, inside,
                                                                Qt::LeftButton, Qt::LeftButton, {}, device));
            auto* release = new QMouseEvent(QEvent::MouseButtonRelease, inside, inside, Qt::LeftButton,
                                            Qt::NoButton, {}, device);
            postedCpuWaitNs = CpuWaitNs();
            postedNs = HostNowNs();
            QCoreApplication::postEvent(target, release);
        }
    }

    QWidget* target;
    const QPointingDevice* device;
    const int schedstat;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::atomic<std::int64_t> postedNs{0};
    // Written before postedNs, read after it is seen.
    std::atomic<std::int64_t> postedCpuWaitNs{0};
    std::atomic<int> hangWarnings{0};
    std::vector<Click> clicks;
    std::thread thread;
};

// Times every event the window's thread dispatches from its loop, so that a
// slow click can be traced to what held the thread.
class SoakApplication : public QApplication {
  public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth++ > 0) {
            const bool result = QApplication::notify(receiver, event);
            --depth;
            return result;
        }
        const int type = event->type();
        const char* name = receiver->metaObject()->className();
        const std::int64_t start = HostNowNs();
        const std::int64_t startCpu = ThreadCpuNs();
        const bool result = QApplication::notify(receiver, event);
        const std::int64_t took = HostNowNs() - start;
        const std::int64_t cpu = ThreadCpuNs() - startCpu;
        --depth;
        if (took > longestNs) {
            longestNs = took;
            longestCpuNs = cpu;
            longestType = type;
            longestReceiver = name;
        }
        if (took > 20 * kNsPerMs)
            Event("event %d to %s took %.1f ms (%.1f ms on the CPU)", type, name, Ms(took), Ms(cpu));
        return result;
    }

    std::int64_t longestNs = 0;
    std::int64_t longestCpuNs = 0;
    int longestType = 0;
    std::string longestReceiver;

  private:
    static std::int64_t ThreadCpuNs() {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
    }

    int depth = 0;
};

// What the soak saw of one plug.
struct PlugRecord {
    long long samples = 0;
    std::int64_t firstSampleNs = 0;
    bool pickedUp = false;  // the window took the controller up by itself
    int pressesWithoutPickUp = 0;
};

// The user at the window, every 50 ms: counts the samples that reached the
// display since the last look, and presses Collect once the window is idle
// with the controller back.
class User {
  public:
    User(Ctz4870Dlg& window, Plugger& plugger)
        : window(window), plugger(plugger), collect(FindControl<QPushButton>(window.Client(), 1025)) {}

    void Look() {
        const std::vector<Plug> plugs = plugger.Plugs();
        if (records.size() < plugs.size()) records.resize(plugs.size());
        CountSamples(plugs);

        const std::int64_t now = HostNowNs();
        if (window.HasLink() != hadLink) {
            hadLink = !hadLink;
            Event(hadLink ? "the window has the controller" : "the window has no controller");
        }
        CaptureSession& session = window.Session();
        const bool idle = !session.Collecting() && !session.WorkerRunning() && !session.Logging() &&
                          collect->text() == QStringLiteral("Collect");
        const bool up = !plugs.empty() && plugs.back().endNs == 0;
        if (!idle || !up) return;
        PlugRecord& record = records.back();
        if (window.HasLink()) {
            record.pickedUp = true;
            if (now - lastPressNs < kNsPerSecond) return;
        } else {
            if (now - plugs.back().startNs < kImpatientNs || now - lastPressNs < kImpatientNs) return;
            ++record.pressesWithoutPickUp;
        }
        lastPressNs = now;
        ++presses;
        Event("press Collect (%s)",
              window.HasLink() ? "the window has the controller" : "no sign of the controller");
        const std::int64_t before = HostNowNs();
        collect->click();
        Event("Collect returned after %.1f ms", Ms(HostNowNs() - before));
    }

    long long Samples() const { return samples; }
    int Presses() const { return presses; }
    int MissedLooks() const { return missedLooks; }
    const std::vector<PlugRecord>& Records() const { return records; }

  private:
    void CountSamples(const std::vector<Plug>& plugs) {
        const DisplaySnapshot display = window.Session().TimedSnapshot();
        const std::vector<std::int64_t>& stamps = display.stamps;
        if (stamps.empty()) return;
        // More samples since the last look than the window holds: some were
        // not seen (the count is a lower bound).
        if (lastStamp != 0 && stamps.front() > lastStamp &&
            static_cast<std::int32_t>(stamps.size()) == display.capacity)
            ++missedLooks;
        for (const std::int64_t stamp : stamps) {
            if (stamp <= lastStamp) continue;
            ++samples;
            // The plug the sample came from: the last one started before it.
            std::size_t plug = plugs.size();
            while (plug > 0 && plugs[plug - 1].startNs > stamp) --plug;
            if (plug == 0) continue;
            PlugRecord& record = records[plug - 1];
            if (record.samples++ == 0) record.firstSampleNs = stamp;
        }
        lastStamp = std::max(lastStamp, stamps.back());
    }

    Ctz4870Dlg& window;
    Plugger& plugger;
    QPushButton* collect;
    std::vector<PlugRecord> records;
    std::int64_t lastStamp = 0;
    std::int64_t lastPressNs = 0;
    bool hadLink = false;
    long long samples = 0;
    int presses = 0;
    int missedLooks = 0;
};

struct ReplugTally {
    int replugs = 0;
    int judged = 0;
    int takenUp = 0;
    int tooShort = 0;
    int tooShortTakenUp = 0;
    int pickedUpByWindow = 0;
    int pressedWithoutPickUp = 0;
    std::vector<double> recoverySeconds;
    std::vector<std::string> missed;
};

// Every plug after the first is a replug; one that stayed long enough must
// have had samples flowing again.
ReplugTally Tally(const std::vector<Plug>& plugs, const std::vector<PlugRecord>& records, std::int64_t endNs,
                  std::int64_t soakStartNs) {
    ReplugTally tally;
    for (std::size_t i = 1; i < plugs.size() && i < records.size(); ++i) {
        ++tally.replugs;
        const Plug& plug = plugs[i];
        const PlugRecord& record = records[i];
        const std::int64_t upNs = (plug.endNs != 0 ? plug.endNs : endNs) - plug.startNs;
        if (record.pickedUp) ++tally.pickedUpByWindow;
        if (record.pressesWithoutPickUp > 0) ++tally.pressedWithoutPickUp;
        if (record.samples > 0)
            tally.recoverySeconds.push_back(static_cast<double>(record.firstSampleNs - plug.startNs) /
                                            kNsPerSecond);
        if (upNs < kJudgeAfterNs) {
            ++tally.tooShort;
            if (record.samples > 0) ++tally.tooShortTakenUp;
            continue;
        }
        ++tally.judged;
        if (record.samples > 0) {
            ++tally.takenUp;
            continue;
        }
        char text[160];
        std::snprintf(
            text, sizeof text, "replug %zu at %.1f s (up %.1f s, %s)", i,
            static_cast<double>(plug.startNs - soakStartNs) / kNsPerSecond,
            static_cast<double>(upNs) / kNsPerSecond,
            record.pickedUp ? "taken up by the window, no samples" : "never taken up by the window");
        tally.missed.push_back(text);
    }
    return tally;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    SoakApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const std::optional<Options> parsed = ParseOptions(argc, argv);
    if (!parsed) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const Options options = *parsed;
    timelineStartNs = HostNowNs();

    // The window's preferences and the controller's link stay in a folder of
    // the soak's own.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fputs("window_soak: cannot make a temporary folder\n", stderr);
        return 2;
    }
    qputenv("APPDATA", folder.path().toLocal8Bit());
    const std::string link = folder.filePath(QStringLiteral("hx814")).toStdString();
    ::unsetenv("TZ4870_SIMULATE");
    ::setenv("TZ4870_PORTS", link.c_str(), 1);
    ::setenv("TZ4870_DEVICE", "PORT1", 1);

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    Plugger plugger(options, link);
    std::string error;
    if (!plugger.Start(error)) {
        std::fprintf(stderr, "window_soak: %s\n", error.c_str());
        return 2;
    }

    SoakShell shell([&] {
        const auto plugs = plugger.Plugs();
        return !plugs.empty() && plugs.back().endNs == 0;
    });
    const auto driver = std::make_shared<WatchedUsbDriver>(MakeUsbDriverFromEnvironment());
    auto window = std::make_unique<Ctz4870Dlg>(driver, shell);
    window->SetDeviceMonitor(MakeDeviceMonitor(driver));
    window->show();

    QWidget* harmless = window->Client()->findChild<QLabel*>(QStringLiteral("refVoltageLabel"));
    if (harmless == nullptr || FindControl<QPushButton>(window->Client(), 1025) == nullptr) {
        std::fputs("window_soak: the window has no Ref. Voltage label or Collect button\n", stderr);
        return 2;
    }
    ClickProbe probe(harmless);
    User user(*window, plugger);

    const std::int64_t soakStartNs = HostNowNs();
    const Resources atOpen = Resources::Now();
    std::optional<Resources> atStart;  // once the first samples are on screen
    std::printf(
        "window_soak: %.1f min, seed %u, up %.1f-%.1f s, down %.1f-%.1f s, hx814-sim '%s', platform %s\n",
        options.minutes, options.seed, options.up.min, options.up.max, options.down.min, options.down.max,
        options.config.c_str(), qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);

    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        // exit, not quit: quit would close the window before the last look.
        if (stopSignal != 0) QCoreApplication::exit(0);
        user.Look();
        if (!atStart && user.Samples() > 0) atStart = Resources::Now();
    });
    look.start(50);

    int minute = 0;
    std::size_t clicksBefore = 0;
    long long samplesBefore = 0;
    QTimer everyMinute;
    QObject::connect(&everyMinute, &QTimer::timeout, [&] {
        ++minute;
        const std::vector<ClickProbe::Click> minuteClicks = probe.Clicks(clicksBefore);
        clicksBefore += minuteClicks.size();
        std::vector<double> clicks;
        for (const auto& click : minuteClicks) clicks.push_back(click.ms);
        const ReplugTally tally = Tally(plugger.Plugs(), user.Records(), HostNowNs(), soakStartNs);
        const Resources now = Resources::Now();
        std::printf(
            "minute %d: %lld samples (+%lld), %d collection errors shown, %d replugs, %d of %d judged taken "
            "up again, "
            "VmRSS %.1f MB, %d files, %ld threads, click max %.1f ms p99 %.1f ms\n",
            minute, user.Samples(), user.Samples() - samplesBefore, shell.collectionErrors, tally.replugs,
            tally.takenUp, tally.judged, Mb(now.rssKb), now.files, now.threads,
            clicks.empty() ? 0.0 : *std::max_element(clicks.begin(), clicks.end()), Percentile(clicks, 0.99));
        std::fflush(stdout);
        samplesBefore = user.Samples();
    });
    everyMinute.start(60000);

    const auto runNs = static_cast<std::int64_t>(options.minutes * 60.0 * kNsPerSecond);
    probe.Start(soakStartNs + runNs + 60 * kNsPerSecond);
    QTimer::singleShot(static_cast<int>(runNs / kNsPerMs), &app, [] { QCoreApplication::exit(0); });
    user.Look();
    app.exec();
    user.Look();

    const std::int64_t endNs = HostNowNs();
    const Resources atEnd = Resources::Now();
    const long peakKb = StatusField("VmHWM");
    const double stillWaitingMs = probe.PendingMs();
    probe.Stop();
    std::vector<ClickProbe::Click> answered = probe.Clicks();
    if (stillWaitingMs > 0) answered.push_back({stillWaitingMs, 0});
    std::vector<double> clicks;
    std::vector<double> ownClicks;  // less the waits for a CPU
    for (const auto& click : answered) {
        clicks.push_back(click.ms);
        ownClicks.push_back(click.ms - click.cpuWaitMs);
    }
    const auto worst = std::max_element(answered.begin(), answered.end(),
                                        [](const auto& a, const auto& b) { return a.ms < b.ms; });
    const std::vector<Plug> plugs = plugger.Plugs();
    const ReplugTally tally = Tally(plugs, user.Records(), endNs, soakStartNs);
    window->OnExit();
    window.reset();
    plugger.Stop();

    const double minutes = static_cast<double>(endNs - soakStartNs) / (60.0 * kNsPerSecond);
    const Resources start = atStart.value_or(atOpen);
    const double growthMb = Mb(atEnd.rssKb - start.rssKb);
    const double clickMax = clicks.empty() ? 0.0 : *std::max_element(clicks.begin(), clicks.end());
    const auto slowClicks =
        std::count_if(clicks.begin(), clicks.end(), [&](double ms) { return ms > options.clickLimitMs; });

    std::printf("\nwindow soak: %.1f min, seed %u\n", minutes, options.seed);
    std::printf("samples read: %lld (%.0f/s over the run)%s\n", user.Samples(),
                static_cast<double>(user.Samples()) / (minutes * 60.0),
                user.MissedLooks() > 0 ? " (a lower bound: some looks missed samples)" : "");
    std::printf(
        "replugs: %d; up at least 8 s: %d, taken up again: %d; shorter (not judged): %d, taken up "
        "again: %d\n",
        tally.replugs, tally.judged, tally.takenUp, tally.tooShort, tally.tooShortTakenUp);
    std::printf(
        "the window took the controller up by itself after %d replugs; Collect pressed without that "
        "after %d\n",
        tally.pickedUpByWindow, tally.pressedWithoutPickUp);
    for (const std::string& missed : tally.missed) std::printf("  not taken up: %s\n", missed.c_str());
    if (!tally.recoverySeconds.empty()) {
        std::printf("replug to samples flowing: median %.2f s, max %.2f s\n",
                    Percentile(tally.recoverySeconds, 0.5),
                    *std::max_element(tally.recoverySeconds.begin(), tally.recoverySeconds.end()));
    }
    std::printf("Collect pressed: %d times; simulator starts that failed: %d\n", user.Presses(),
                plugger.SpawnFailures());
    std::printf("collection errors shown: %d; boxes shown:\n", shell.collectionErrors);
    for (const auto& [box, count] : shell.boxes) std::printf("  %5d  %s\n", count, box.c_str());
    std::printf(
        "memory (VmRSS): window open %.1f MB, start (first samples) %.1f MB, end %.1f MB, change %+.1f MB "
        "(peak %.1f MB)\n",
        Mb(atOpen.rssKb), Mb(start.rssKb), Mb(atEnd.rssKb), growthMb, Mb(peakKb));
    std::printf("open files: start %d, end %d; threads: start %ld, end %ld\n", start.files, atEnd.files,
                start.threads, atEnd.threads);
    std::printf(
        "synthetic click: %zu clicks, median %.2f ms, p99 %.2f ms, max %.2f ms, over %.0f ms: %td%s\n",
        clicks.size(), Percentile(clicks, 0.5), Percentile(clicks, 0.99), clickMax, options.clickLimitMs,
        slowClicks, probe.HangWarnings() > 0 ? " (the window stopped answering at times)" : "");
    if (worst != answered.end()) {
        std::printf(
            "  the slowest spent %.1f ms of it with the window's thread waiting for a CPU; less those "
            "waits: p99 %.2f ms, max %.2f ms\n",
            worst->cpuWaitMs, Percentile(ownClicks, 0.99),
            *std::max_element(ownClicks.begin(), ownClicks.end()));
    }
    std::printf(
        "the window's thread in the controller's driver: %.2f s in all, %d sleeps of the link there\n",
        driver->WindowThreadSeconds(), driver->WindowThreadSleeps());
    std::printf("longest event on the window's thread: %.1f ms, %.1f ms of it on the CPU (type %d to %s)\n",
                Ms(app.longestNs), Ms(app.longestCpuNs), app.longestType, app.longestReceiver.c_str());

    const bool replugsOk = tally.takenUp == tally.judged && tally.judged > 0;
    const bool clicksOk = clickMax <= options.clickLimitMs;
    const bool memoryOk = growthMb <= options.rssLimitMb;
    std::printf("verdict: replugs %s, clicks %s, memory %s\n", replugsOk ? "ok" : "FAILED",
                clicksOk ? "ok" : "FAILED", memoryOk ? "ok" : "FAILED");
    return replugsOk && clicksOk && memoryOk && user.Samples() > 0 ? 0 : 1;
}
