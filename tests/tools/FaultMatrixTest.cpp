#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/SampleWindow.h"
#include "datafiles/DataFileHeader.h"
#include "datafiles/DataFileReader.h"
#include "sim/BoardCatalogue.h"
#include "sim/NoiseModel.h"
#include "sim/SimulationConfig.h"
#include "tests/tools/ChildProcess.h"

namespace tz4870 {

// The fault matrix: every fault the simulated controller offers, and every
// way a logging run can end, as rows of one table. Each row runs
// tz4870-cli (identify, capture or log) twice: through hx814-sim on a
// pseudo-terminal (the serial code path) and through the in-process
// simulator (TZ4870_SIMULATE). It checks the exit status and the message,
// the codes capture prints, and for a log that the file is well formed and
// loads (the data-file reader, and tz4870-cli stats) as exactly the codes it
// holds: the first codes the simulator served, none cut, none extra, none
// missing, END there when the run finished or stopped on a hardware error.
//
// Nothing here measures time. Every child runs under a watchdog far beyond
// the controller's own time-outs (two 300 ms reads per sample, three
// resynchronisation attempts per reset): a run still going then is killed
// and the row fails as a hang.
namespace {

constexpr std::chrono::seconds kWatchdog{20};
constexpr const char* kHangMessage = "no end within the 20 s watchdog: a hang";

enum class Backend { Hx814Sim, InProcess };
enum class Command { Identify, Capture, Log };

// How a run ends, beside running to its own end.
enum class Ending {
    Runs,       // complete, or stopped by the controller (a hardware error)
    Interrupt,  // SIGINT, as Ctrl-C
    Terminate,  // SIGTERM, as a service manager or kill
    Kill,       // SIGKILL: no chance to say anything
    Remove,     // the log file is removed during the run
    Replace,    // another file is renamed over the log file during the run
    DiskFull,   // the log's file system fills (a tiny tmpfs; RLIMIT_FSIZE where none can be mounted)
    SizeLimit,  // the file size limit (RLIMIT_FSIZE) is reached
    // Runs that cannot start: no file is left behind.
    NoFolder,         // the log's folder does not exist
    NoRoomForHeader,  // the file size limit leaves no room for the header
};

// Codes the run is expected to leave: an exact number, or, for a run ended
// from outside, however many it had read by then (at least one).
constexpr int kSome = -1;

struct Row {
    std::string name;
    std::string configuration;  // the simulated controller
    Command command;
    int points;  // capture -n, log --points
    Ending ending;
    int status;
    // Exactly what stderr holds, with {file}, {written} (the codes the file
    // holds), {points} and {reason} (the file system's word for a file that
    // cannot grow, or be created) filled in; stdout holds "Logging complete.\n" for a
    // log that exits 0, the codes for a capture, the board for identify.
    std::string message;
    int codes;         // codes printed (capture) or in the file (log)
    bool end;          // a log file ends with END
    bool fileCreated;  // a log file exists (false: refused before it was created)
    std::vector<std::string> extraArgs;
};

struct Case {
    Row row;
    Backend backend;
};

// What ctest and a failure show of a case.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.row.name << " '" << c.row.configuration << "' through "
         << (c.backend == Backend::Hx814Sim ? "hx814-sim" : "the in-process simulator");
}

// hx814-sim serves a controller on a terminal only; these two faults belong
// to the USB driver's side and it refuses them.
bool TerminalCannotServe(const std::string& configuration) {
    const SimulationConfig config = SimulationConfig::Parse(configuration);
    return config.faults.noDevice || config.faults.openFailAfter >= 0;
}

std::string Replace(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The codes the simulator serves, in order, for a configuration without
// drift or mains (so that the time of each sample does not matter).
std::vector<std::int32_t> ServedCodes(const std::string& configuration, std::size_t count) {
    const SimulationConfig config = SimulationConfig::Parse(configuration);
    NoiseModel model(config);
    const BoardCoding coding = BoardCatalogue::CodingFor(config.part, config.BoardName());
    std::vector<std::int32_t> codes;
    for (std::size_t i = 0; i < count; ++i) codes.push_back(model.NextCode(0.0, coding));
    return codes;
}

// A tmpfs of a few pages, where the test may mount one (root, or a user
// namespace that allows it); unmounted when the test lets go of it.
class TinyFileSystem {
  public:
    explicit TinyFileSystem(const std::filesystem::path& where) : folder(where) {
        std::filesystem::create_directories(folder);
        mounted = ::mount("tz4870-matrix", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8k") == 0;
    }
    ~TinyFileSystem() {
        if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
    }
    TinyFileSystem(const TinyFileSystem&) = delete;
    TinyFileSystem& operator=(const TinyFileSystem&) = delete;
    bool Mounted() const { return mounted; }

  private:
    std::filesystem::path folder;
    bool mounted = false;
};

// Starts tz4870-cli, with a file size limit when `fileSizeLimit` is set. The
// limit, and SIGXFSZ at its default action as a user's shell leaves it (the
// program must ignore it itself, so that a write past the limit fails with
// EFBIG as a full disk fails with ENOSPC), are the test's own only while the
// child is spawned, which inherits them.
std::unique_ptr<ChildProcess> StartCli(const std::vector<std::string>& args,
                                       const std::vector<std::string>& env,
                                       std::optional<rlim_t> fileSizeLimit) {
    std::vector<std::string> argv{TZ4870_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!fileSizeLimit) return std::make_unique<ChildProcess>(argv, env);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit tight = previous;
    tight.rlim_cur = *fileSizeLimit;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_DFL);
    ::setrlimit(RLIMIT_FSIZE, &tight);
    auto child = std::make_unique<ChildProcess>(argv, env);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    return child;
}

class FaultMatrix : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("tz4870-matrix-" + std::to_string(::getpid()) + "-" + GetParam().row.name +
                  (GetParam().backend == Backend::Hx814Sim ? "-pty" : "-inproc"));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        tiny.reset();
        std::filesystem::remove_all(folder);
    }

    // Waits until the log holds at least a few codes (or the run has ended).
    void WaitForCodes(ChildProcess& cli, const std::filesystem::path& file, std::uintmax_t headerBytes) {
        const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
        std::error_code error;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto size = std::filesystem::file_size(file, error);
            if (!error && size >= headerBytes + 60) return;
            if (cli.Wait(std::chrono::milliseconds(0))) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::filesystem::path folder;
    std::unique_ptr<TinyFileSystem> tiny;
};

TEST_P(FaultMatrix, Row) {
    const Row& row = GetParam().row;
    const bool terminal = GetParam().backend == Backend::Hx814Sim;

    std::vector<std::string> env;
    std::unique_ptr<ChildProcess> simulator;
    if (terminal) {
        simulator = std::make_unique<ChildProcess>(
            std::vector<std::string>{TZ4870_HX814_SIM, row.configuration}, std::vector<std::string>{});
        if (TerminalCannotServe(row.configuration)) {
            // The row on the terminal is the simulator's refusal.
            EXPECT_EQ(simulator->Wait(kWatchdog), 2) << kHangMessage;
            EXPECT_EQ(simulator->err,
                      "hx814-sim: the faults nodevice, openfail and silent cannot be served on a terminal\n");
            if (!SimulationConfig::Parse(row.configuration).faults.noDevice) return;
            // Nothing listed: a port named in TZ4870_PORTS that does not exist.
            env.push_back("TZ4870_PORTS=" + (folder / "no-such-port").string());
        } else {
            const auto path = simulator->ReadLine(kWatchdog);
            ASSERT_TRUE(path.has_value()) << "hx814-sim did not start: " << simulator->err;
            env.push_back("TZ4870_PORTS=" + *path);
        }
    } else {
        env.push_back("TZ4870_SIMULATE=" + row.configuration);
    }

    std::filesystem::path file = folder / "run.adc";
    std::optional<rlim_t> fileSizeLimit;
    std::string reason = "File too large";  // what the file system says when the file cannot grow
    const SimulationConfig config = SimulationConfig::Parse(row.configuration);
    const BoardCoding coding = BoardCatalogue::CodingFor(config.part, config.BoardName());
    const std::string header =
        DataFileHeader::ForLog(std::wstring(config.part.begin(), config.part.end()), coding.bits,
                               coding.bits == 20 ? 5.0 : 4.096, coding.spanFactor, row.points)
            .Format();
    if (row.ending == Ending::DiskFull) {
        tiny = std::make_unique<TinyFileSystem>(folder / "tiny");
        if (tiny->Mounted()) {
            file = folder / "tiny" / "run.adc";
            reason = "No space left on device";
        } else {
            std::printf("no tmpfs could be mounted here: the disk-full row uses RLIMIT_FSIZE\n");
            fileSizeLimit = header.size() + 2000 + 3;
        }
    }
    if (row.ending == Ending::SizeLimit) fileSizeLimit = header.size() + 2000 + 3;  // inside a line
    if (row.ending == Ending::NoRoomForHeader) fileSizeLimit = 10;
    if (row.ending == Ending::NoFolder) {
        file = folder / "no-such-folder" / "run.adc";
        reason = "No such file or directory";
    }

    std::vector<std::string> args;
    switch (row.command) {
        case Command::Identify:
            args = {"identify"};
            break;
        case Command::Capture:
            args = {"capture", "-n", std::to_string(row.points)};
            break;
        case Command::Log:
            args = {"log", "-o", file.string(), "--points", std::to_string(row.points), "--period", "0"};
            break;
    }
    args.insert(args.end(), row.extraArgs.begin(), row.extraArgs.end());

    auto cli = StartCli(args, env, fileSizeLimit);
    ASSERT_TRUE(cli->Started());
    const std::filesystem::path kept = folder / "kept.adc";  // a second name for the run's file
    const std::string replacement = "not the run's file\r\n";
    switch (row.ending) {
        case Ending::Interrupt:
        case Ending::Terminate:
        case Ending::Kill:
            WaitForCodes(*cli, file, header.size());
            cli->Signal(row.ending == Ending::Interrupt   ? SIGINT
                        : row.ending == Ending::Terminate ? SIGTERM
                                                          : SIGKILL);
            break;
        case Ending::Remove:
        case Ending::Replace:
            WaitForCodes(*cli, file, header.size());
            std::filesystem::create_hard_link(file, kept);
            if (row.ending == Ending::Remove) {
                std::filesystem::remove(file);
            } else {
                const auto other = folder / "other.adc";
                std::ofstream(other, std::ios::binary) << replacement;
                std::filesystem::rename(other, file);
            }
            break;
        default:
            break;
    }
    const auto status = cli->Wait(kWatchdog);
    ASSERT_TRUE(status.has_value()) << kHangMessage << "\nstderr: " << cli->err;
    EXPECT_EQ(*status, row.status) << cli->err;
    if (simulator) {
        simulator->Signal(SIGTERM);
        EXPECT_TRUE(simulator->Wait(kWatchdog).has_value()) << "hx814-sim: " << kHangMessage;
    }

    if (row.command == Command::Identify) {
        EXPECT_EQ(cli->err, row.message);
        if (row.status == 0) {
            EXPECT_NE(cli->out.find("part: " + config.part + "\n"), std::string::npos) << cli->out;
        }
        return;
    }
    if (row.command == Command::Capture) {
        EXPECT_EQ(cli->err, row.message);
        std::vector<std::int32_t> printed;
        for (const std::string& line : Lines(cli->out)) printed.push_back(std::stoi(line));
        EXPECT_EQ(printed, ServedCodes(row.configuration, static_cast<std::size_t>(row.codes)));
        return;
    }

    // A log: the file, under whatever name still reaches it.
    const bool removedOrReplaced = row.ending == Ending::Remove || row.ending == Ending::Replace;
    const std::filesystem::path held = removedOrReplaced ? kept : file;
    const auto filled = [&](int written) {
        std::string message = Replace(row.message, "{file}", file.string());
        message = Replace(message, "{written}", std::to_string(written));
        message = Replace(message, "{points}", std::to_string(row.points));
        return Replace(message, "{reason}", reason);
    };
    if (!row.fileCreated) {
        EXPECT_FALSE(std::filesystem::exists(file)) << "a run refused before it starts leaves no file";
        EXPECT_EQ(cli->err, filled(0));
        EXPECT_EQ(cli->out, "");
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(held));
    if (row.ending == Ending::Replace) {
        EXPECT_EQ(ReadFile(file), replacement) << "nothing goes to the file that took the name";
    }
    if (row.ending == Ending::Remove) {
        EXPECT_FALSE(std::filesystem::exists(file)) << "no new file at the name";
    }

    // Well formed: the header as the run wrote it, whole CR LF lines of codes,
    // END last or not at all.
    const std::string text = ReadFile(held);
    ASSERT_EQ(text.compare(0, header.size(), header), 0) << text.substr(0, 200);
    std::vector<std::string> lines = Lines(text.substr(header.size()));
    EXPECT_TRUE(text.size() == header.size() ||
                (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0))
        << "the file ends inside a line: ..."
        << text.substr(text.size() - std::min<std::size_t>(text.size(), 20));
    const bool hasEnd = !lines.empty() && lines.back() == "END\r";
    if (hasEnd) lines.pop_back();
    EXPECT_EQ(hasEnd, row.end);
    std::vector<std::int32_t> codes;
    for (const std::string& line : lines) {
        ASSERT_TRUE(line.size() >= 2 && line.back() == '\r' &&
                    line.find_first_not_of("-0123456789") == line.size() - 1)
            << "not a whole code line: '" << line << "'";
        codes.push_back(std::stoi(line));
    }
    const auto written = static_cast<int>(codes.size());
    if (row.codes == kSome) {
        EXPECT_GT(written, 0);
    } else {
        EXPECT_EQ(written, row.codes);
    }
    // Exactly the codes served, in order, from the first: none dropped or doubled.
    EXPECT_EQ(codes, ServedCodes(row.configuration, codes.size()));

    // The message names the file and what it holds.
    EXPECT_EQ(cli->err, filled(written));
    EXPECT_EQ(cli->out, row.status == 0 ? "Logging complete.\n" : "");

    // Loads as exactly the codes it holds: the data-file reader (Load Data)...
    const LoadedCodes loaded = LoadDataFile(held, SampleWindow::kDefaultCapacity);
    EXPECT_EQ(loaded.counts.announced, row.points);
    EXPECT_EQ(loaded.counts.read, written);
    if (written <= 30000) {
        EXPECT_EQ(loaded.codes, codes);
    }
    // ... and tz4870-cli stats, as a user checks a log.
    ChildProcess stats({TZ4870_CLI, "stats", held.string(), "--capacity", "30000"}, {});
    ASSERT_EQ(stats.Wait(kWatchdog), 0) << stats.err;
    EXPECT_EQ(stats.out.rfind("count: " + std::to_string(std::min(written, 30000)) + "\n", 0), 0u)
        << stats.out;
}

// The messages, as the program words them.
const std::string kNoDevice = "No device detected\n";
const std::string kOpenError = "Error opening device\n";
const std::string kReadError = "Error while reading data\n";
const std::string kResetError = "Error reseting device\n";
const std::string kLogReadError =
    "Collection Error: There was an error reading the data durring the collection.\n"
    "Logging ended early: {written} of {points} points written to {file}\n";
const std::string kLogResetError =
    "Collection Error: There was an error reseting device at start of collection.\n"
    "Logging ended early: {written} of {points} points written to {file}\n";
const std::string kCancelled =
    "Logging cancelled: {written} of {points} points written to {file} (no END line)\n";

// The rows read as a table, so they keep their own layout.
// clang-format off
Row Identify(const std::string& name, const std::string& configuration, int status, const std::string& message) {
    return {"identify_" + name, configuration, Command::Identify, 0, Ending::Runs, status, message, 0, false,
            false, {}};
}

Row Capture(const std::string& name, const std::string& configuration, int samples, int status,
            const std::string& message, int codes, std::vector<std::string> extraArgs = {}) {
    return {"capture_" + name, configuration, Command::Capture, samples, Ending::Runs, status, message, codes,
            false, false, std::move(extraArgs)};
}

Row Log(const std::string& name, const std::string& configuration, int points, Ending ending, int status,
        const std::string& message, int codes, bool end, bool fileCreated, std::vector<std::string> extraArgs = {}) {
    return {"log_" + name, configuration, Command::Log, points, ending, status, message, codes, end, fileCreated,
            std::move(extraArgs)};
}

std::vector<Row> Rows() {
    // A log refused before it starts (exit 3, 4, 5, and 7 from finding the
    // controller) creates no file and says what capture says; one that stops
    // on a hardware error keeps the codes read and gets END.
    const auto both = [](const std::string& name, const std::string& configuration, int points, int status,
                         const std::string& captureMessage, const std::string& logMessage, int codes) {
        const bool ran = status == 0 || status == 6 || (status == 7 && !logMessage.empty());
        return std::vector<Row>{
            Capture(name, configuration, points, status, captureMessage, codes),
            Log(name, configuration, points, Ending::Runs, status, ran ? logMessage : captureMessage, codes, ran, ran)};
    };
    const std::vector<std::string> ahead{"--read-ahead", "16"};
    const std::string big = "seed=11";
    const int many = 5000000;
    const std::string stopped = "Logging stopped: {written} of {points} points written to {file}\n";
    const std::string cannotWrite = "tz4870-cli log: Cannot write \"{file}\": ";
    const std::string removed = cannotWrite + "the file was removed during the run\n" + stopped;
    const std::string replaced = cannotWrite + "the file was replaced during the run\n" + stopped;
    const std::string cannotGrow = cannotWrite + "{reason}\n" + stopped;
    const std::string cannotCreate = "tz4870-cli log: Cannot create \"{file}\": {reason}\n";

    const std::vector<std::vector<Row>> table = {
        // Every fault the simulator offers, with capture and log:
        //   name                    configuration                  n   exit capture says  a log says      codes
        both("none",                 "seed=3",                      25, 0,   "",           "",             25),
        both("nodevice",             "fault=nodevice",              5,  3,   kNoDevice,    "",             0),
        both("nocontroller",         "fault=nocontroller",          5,  7,   kResetError,  "",             0),
        both("banner",               "fault=banner",                5,  3,   kNoDevice,    "",             0),
        both("noprefix",             "fault=noprefix",              5,  4,   kNoDevice,    "",             0),
        both("unsupported_board",    "part=TZ4801XC-1",             5,  4,   kNoDevice,    "",             0),
        both("short",                "fault=short",                 5,  6,   kReadError,   kLogReadError,  0),
        both("long",                 "fault=long",                  5,  6,   kReadError,   kLogReadError,  0),
        both("garbled",              "fault=garbled",               5,  6,   kReadError,   kLogReadError,  0),
        both("nul",                  "fault=nul",                   5,  6,   kReadError,   kLogReadError,  0),
        both("nolf",                 "fault=nolf",                  5,  6,   kReadError,   kLogReadError,  0),
        both("split",                "fault=split;part=TZ48016C-6", 3,  0,   "",           "",             3),
        both("late",                 "fault=late",                  5,  6,   kReadError,   kLogReadError,  0),
        both("unplug",               "fault=unplug:12;seed=9",      30, 6,   kReadError,   kLogReadError,  12),
        both("unplug_at_once",       "fault=unplug:0",              30, 6,   kReadError,   kLogReadError,  0),
        both("hello_second_attempt", "fault=hello:1",               5,  0,   "",           "",             5),
        both("hello_never",          "fault=hello:3",               5,  7,   kResetError,  kLogResetError, 0),
        both("openfail_always",      "fault=openfail:0",            5,  5,   kOpenError,   "",             0),
        both("openfail_on_reset",    "fault=openfail:1",            5,  7,   kResetError,  kLogResetError, 0),
        both("openfail_later",       "fault=openfail:2",            5,  0,   "",           "",             5),
        // Garbage on the line, with identify too: the errors of the faults
        // they resemble (babble a wrong banner, echo a silent controller,
        // every other answer a board that cannot be identified).
        both("babble",               "fault=babble",                5,  3,   kNoDevice,    "",             0),
        both("echo",                 "fault=echo",                  5,  7,   kResetError,  "",             0),
        both("everyother",           "fault=everyother",            5,  4,   kNoDevice,    "",             0),
        {Identify("babble",          "fault=babble",                    3,   kNoDevice),
         Identify("echo",            "fault=echo",                      7,   kResetError),
         Identify("everyother",      "fault=everyother",                4,   kNoDevice),
         Identify("none",            "seed=3",                          0,   "")},
        // Read-ahead changes nothing that is checked here.
        {Capture("read_ahead",       "seed=4",                      300, 0,  "",                          300, ahead),
         Log("read_ahead",           "seed=4",                 300, Ending::Runs, 0, "",            300, true, true, ahead),
         Log("read_ahead_unplug",    "fault=unplug:40;seed=4", 300, Ending::Runs, 6, kLogReadError, 40,  true, true, ahead)},
        // How a log run ends. Complete and a hardware error are rows above
        // (log_none; log_unplug, log_hello_never); here the endings from
        // outside, and the runs that cannot start.
        //   name               conf. points ending                   exit      message       codes  END    file
        {Log("cancel_sigint",      big, many, Ending::Interrupt,       130,      kCancelled,   kSome, false, true),
         Log("sigterm",            big, many, Ending::Terminate,       130,      kCancelled,   kSome, false, true),
         Log("kill9",              big, many, Ending::Kill,            -SIGKILL, "",           kSome, false, true),
         Log("file_removed",       big, many, Ending::Remove,          8,        removed,      kSome, false, true),
         Log("file_replaced",      big, many, Ending::Replace,         8,        replaced,     kSome, false, true),
         Log("disk_full",          big, many, Ending::DiskFull,        8,        cannotGrow,   kSome, false, true),
         Log("file_size_limit",    big, many, Ending::SizeLimit,       8,        cannotGrow,   kSome, false, true),
         Log("no_folder",          big, 5,    Ending::NoFolder,        8,        cannotCreate, 0,     false, false),
         Log("no_room_for_header", big, 5,    Ending::NoRoomForHeader, 8,        cannotCreate, 0,     false, false)},
    };
    std::vector<Row> rows;
    for (const auto& group : table) rows.insert(rows.end(), group.begin(), group.end());
    return rows;
}
// clang-format on

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const Row& row : Rows()) {
        cases.push_back({row, Backend::Hx814Sim});
        cases.push_back({row, Backend::InProcess});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, FaultMatrix, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.row.name +
                                    (info.param.backend == Backend::Hx814Sim ? "_hx814sim" : "_inprocess");
                         });

}  // namespace

}  // namespace tz4870
