/*
 * Checks that tz4870-cli, run as a child process, reads several simulated controllers together and
 * gives for each what it gives alone. The controllers come either from TZ4870_SIMULATE, with their
 * configurations joined by '|', or from the terminals of one hx814-sim process, whose paths go
 * into TZ4870_PORTS joined by ':'. The SeveralBoards fixture hides which source is used behind an
 * environment and a list of serials, so its tests run unchanged on both. Further tests cover a
 * board that fails midway and arguments that are refused.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/ChildProcess.h"
#include "tests/tools/SimulatorProcess.h"

namespace tz4870 {

// Several controllers in one process: the simulation of several, and
// tz4870-cli reading them together, in-process and through hx814-sim.
namespace {

// The sine and the drift depend on time, so these need the virtual clock to give the same codes in
// two separate runs. Each entry has another part and seed, which makes a mix-up between
// controllers show in the codes.
const std::vector<std::string> kConfigs = {
    "part=TZ48016C-6;seed=1;clock=virtual;signal=sine;freq=50;amp=1;offset=0",
    "part=TZ48018C-8;seed=2;clock=virtual;noise=2000",
    "part=TZ48010C-2;seed=3;clock=virtual;drift=50000",
};

std::string Joined(const std::vector<std::string>& configs) {
    std::string joined;
    // The separator goes in front of each entry but the first, so a single configuration comes out
    // unchanged.
    for (const auto& config : configs) joined += (joined.empty() ? "" : "|") + config;
    return joined;
}

// Empty lines are kept, but the newline that ends the text adds no extra one: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// hx814-sim serving several controllers, one terminal each.
struct SimulatorsProcess {
    // Declared before paths because the constructor fills paths by reading from the running
    // process.
    ChildProcess process;
    std::vector<std::string> paths;

    // `terminals` must be the total number of controllers in the arguments, not the number of
    // arguments, since one argument can hold several joined by '|'. One line is read per terminal;
    // asking for more than are printed waits for the limit and leaves an empty path.
    SimulatorsProcess(const std::vector<std::string>& arguments, std::size_t terminals)
        : process(Arguments(arguments), {}) {
        for (std::size_t i = 0; i < terminals; ++i)
            paths.push_back(process.ReadLine(kProcessLimit).value_or(""));
    }
    // Waiting after the signal keeps the simulator from outliving the test that started it.
    ~SimulatorsProcess() {
        process.Signal(SIGTERM);
        process.Wait(kProcessLimit);
    }
    // The order of the paths decides the names the CLI gives them: the first is addressed as
    // PORT1, the second as PORT2.
    std::string Ports() const {
        std::string ports;
        for (const auto& path : paths) ports += (ports.empty() ? "" : ":") + path;
        return "TZ4870_PORTS=" + ports;
    }

    // Static because it runs in the initialiser of `process`, before the object is complete.
    static std::vector<std::string> Arguments(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{TZ4870_HX814_SIM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return argv;
    }
};

TEST(SeveralBoardsSimulation, EveryControllerIsListedInTheOrderGiven) {
    const CliResult list = RunCli({"list"}, {"TZ4870_SIMULATE=" + Joined(kConfigs)});
    ASSERT_EQ(list.status, 0) << list.err;
    const auto lines = Lines(list.out);
    ASSERT_EQ(lines.size(), 3u) << list.out;
    EXPECT_EQ(lines[0], "HXSIM0001\tHX814 USB-SPI (simulated)\tcontroller with TZ48016C-6");
    EXPECT_EQ(lines[1], "HXSIM0002\tHX814 USB-SPI (simulated)\tcontroller with TZ48018C-8");
    EXPECT_EQ(lines[2], "HXSIM0003\tHX814 USB-SPI (simulated)\tcontroller with TZ48010C-2");

    // The fault sits in the second entry, and the message has to name that controller, counted
    // from 1, rather than refuse the list as a whole.
    const CliResult bad = RunCli({"list"}, {"TZ4870_SIMULATE=1|fault=melt"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("controller 2 (HXSIM0002): unknown fault 'melt'"), std::string::npos) << bad.err;
}

// Each controller of the list has its own board, noise and clock: read
// alone from the list it serves exactly what its configuration serves as
// the only controller.
TEST(SeveralBoardsSimulation, EachControllerServesWhatItServesAlone) {
    for (std::size_t i = 0; i < kConfigs.size(); ++i) {
        // The serials count from 1 while kConfigs counts from 0. The fixed zeros give the right
        // four digits for up to nine controllers.
        const std::string serial = "HXSIM000" + std::to_string(i + 1);
        const CliResult fromList =
            RunCli({"capture", "-n", "200", "--device", serial}, {"TZ4870_SIMULATE=" + Joined(kConfigs)});
        const CliResult alone = RunCli({"capture", "-n", "200"}, {"TZ4870_SIMULATE=" + kConfigs[i]});
        ASSERT_EQ(fromList.status, 0) << fromList.err;
        ASSERT_EQ(alone.status, 0) << alone.err;
        EXPECT_EQ(fromList.out, alone.out) << serial;
        // Two empty outputs would also be equal, so the number of lines is checked too.
        EXPECT_EQ(Lines(alone.out).size(), 200u);
    }
}

// One hx814-sim, several terminals: every controller answers on its own
// path, and one that unplugs hangs up its line while the others serve on.
TEST(SeveralBoardsSimulation, OneSimulatorServesSeveralTerminals) {
    // Two arguments but three terminals: the first argument holds two controllers and the second
    // holds one.
    SimulatorsProcess sims({"part=TZ48016C-6|part=TZ48018C-8", "part=TZ48010C-2;fault=unplug:5"}, 3);
    ASSERT_EQ(sims.paths.size(), 3u);
    for (const auto& path : sims.paths) ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;
    EXPECT_NE(sims.paths[0], sims.paths[1]);
    EXPECT_NE(sims.paths[1], sims.paths[2]);

    const CliResult list = RunCli({"list"}, {sims.Ports()});
    ASSERT_EQ(list.status, 0) << list.err;
    const auto lines = Lines(list.out);
    ASSERT_EQ(lines.size(), 3u) << list.out;
    EXPECT_NE(lines[0].find("controller with TZ48016C-6"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("controller with TZ48018C-8"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("controller with TZ48010C-2"), std::string::npos) << lines[2];

    // The third controller unplugs after 5 samples, so a capture of 20 cannot finish and ends with
    // the read error status 6.
    const CliResult unplugged = RunCli({"capture", "-n", "20", "--device", "PORT3"}, {sims.Ports()});
    EXPECT_EQ(unplugged.status, 6) << unplugged.err;
    // Runs after the unplugging on purpose: only then does it show that the same process still
    // serves its other terminals.
    const CliResult others = RunCli({"capture", "-n", "20", "--device", "PORT2"}, {sims.Ports()});
    EXPECT_EQ(others.status, 0) << others.err;
    EXPECT_EQ(Lines(others.out).size(), 20u);
}


// Read as binary so that line ends stay as written; the check for a closing "END\r\n" depends on
// it.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Column `i` of capture's tab-separated lines.
std::vector<std::string> Column(const std::string& text, std::size_t i) {
    std::vector<std::string> column;
    for (const auto& line : Lines(text)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Takes the fields that end in a tab; the one after the last tab is added below the loop.
        // Empty fields are kept, so "12\t\t34" gives "12", "" and "34", and a board that has
        // stopped does not shift the columns to its right.
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
            fields.push_back(line.substr(start, tab - start));
        }
        fields.push_back(line.substr(start));
        // "?" marks a line with too few fields, which is different from a field that is there but
        // empty.
        column.push_back(i < fields.size() ? fields[i] : "?");
    }
    return column;
}

// Where the boards are: in-process, or on hx814-sim's terminals (one
// process serving all three); and what each board gives alone.
struct BoardsUnderTest {
    std::string name;
    std::vector<std::string> environment;
    std::vector<std::string> serials;
};

// The parameter is "terminals" for hx814-sim and "inprocess" for the CLI's own simulation. Each
// test gets a new fixture and with it a new simulator, so the noise starts from the seed. A test
// that compares codes should therefore do so with its first reading of the boards.
class SeveralBoards : public ::testing::TestWithParam<std::string> {
  protected:
    // Without time in the codes (no drift, no signal), so that the real
    // clock of hx814-sim serves what the virtual one does.
    const std::vector<std::string> configs = {
        "part=TZ48016C-6;seed=11;noise=3000",
        "part=TZ48010C-2;seed=12",
        "part=TZ48018C-8;seed=13;noise=800",
    };
    // Stays null for the in-process case. Otherwise it keeps the simulator running until the
    // fixture is destroyed, which is after TearDown.
    std::unique_ptr<SimulatorsProcess> sims;
    std::vector<std::string> environment;
    std::vector<std::string> serials;
    std::filesystem::path folder;

    void SetUp() override {
        // The parameter and the process id keep the two variants, and test runs going on at the
        // same time, out of each other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("tz4870-boards-" + GetParam() + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        if (GetParam() == "terminals") {
            sims = std::make_unique<SimulatorsProcess>(std::vector<std::string>{Joined(configs)}, 3);
            environment = {sims->Ports()};
            serials = {"PORT1", "PORT2", "PORT3"};
        } else {
            std::vector<std::string> virtualConfigs;
            // Alone() adds the same setting, so in-process runs compare like with like.
            for (const auto& config : configs) virtualConfigs.push_back(config + ";clock=virtual");
            environment = {"TZ4870_SIMULATE=" + Joined(virtualConfigs)};
            serials = {"HXSIM0001", "HXSIM0002", "HXSIM0003"};
        }
    }
    // Also runs when an ASSERT has ended the test early, so no files are left behind.
    void TearDown() override { std::filesystem::remove_all(folder); }

    // What board `i` gives as the only controller, in-process.
    CliResult Alone(std::size_t i, const std::vector<std::string>& args) const {
        // In-process for both parameters, so the terminal runs are measured against the in-process
        // simulation and not against themselves.
        return RunCli(args, {"TZ4870_SIMULATE=" + configs[i] + ";clock=virtual"});
    }
};

TEST_P(SeveralBoards, CaptureGivesEachBoardsCodesInItsColumn) {
    // The devices are named out of their listed order, 3, 1, 2, to show that the columns follow
    // the command line.
    const CliResult together =
        RunCli({"capture", "-n", "400", "--device", serials[2], "--device", serials[0], "--device", serials[1]},
               environment);
    ASSERT_EQ(together.status, 0) << together.err;
    EXPECT_EQ(Lines(together.out).size(), 400u);
    // Column 0 must hold board 2, column 1 board 0 and column 2 board 1, matching the --device
    // order above.
    const std::vector<std::size_t> order = {2, 0, 1};
    for (std::size_t column = 0; column < order.size(); ++column) {
        const CliResult alone = Alone(order[column], {"capture", "-n", "400"});
        ASSERT_EQ(alone.status, 0) << alone.err;
        EXPECT_EQ(Column(together.out, column), Lines(alone.out)) << "column " << column;
    }
    // Capture reports this on its error output, which leaves the standard output to the codes; log
    // prints it on standard output.
    EXPECT_NE(together.err.find("First samples of the 3 boards within "), std::string::npos) << together.err;
}

TEST_P(SeveralBoards, CaptureAllTakesEveryControllerInTheOrderListed) {
    const CliResult all = RunCli({"capture", "-n", "50", "--all"}, environment);
    ASSERT_EQ(all.status, 0) << all.err;
    for (std::size_t i = 0; i < configs.size(); ++i) {
        EXPECT_EQ(Column(all.out, i), Lines(Alone(i, {"capture", "-n", "50"}).out)) << "board " << i;
    }
}

TEST_P(SeveralBoards, LogWritesEachBoardsFileAsItWouldAlone) {
    // The number in the name is counted up per board: run_1.adc for the first, then run_2.adc and
    // run_3.adc.
    const auto pattern = (folder / "run_1.adc").string();
    const CliResult together =
        RunCli({"log", "-o", pattern, "--points", "300", "--period", "0", "--all"}, environment);
    ASSERT_EQ(together.status, 0) << together.err;
    for (std::size_t i = 0; i < configs.size(); ++i) {
        const auto mine = folder / ("run_" + std::to_string(i + 1) + ".adc");
        const auto alone = folder / ("alone_" + std::to_string(i) + ".adc");
        ASSERT_EQ(Alone(i, {"log", "-o", alone.string(), "--points", "300", "--period", "0"}).status, 0);
        EXPECT_EQ(FileText(mine), FileText(alone)) << mine;
        EXPECT_NE(together.out.find(serials[i] + ": Logging complete: " + mine.string()), std::string::npos)
            << together.out;
    }
    EXPECT_NE(together.out.find("First samples of the 3 boards within "), std::string::npos) << together.out;

    // Named by serial and part instead; an existing file needs --force.
    const auto named = (folder / "b_{serial}_{part}.adc").string();
    const std::vector<std::string> args = {"log", "-o", named, "--points", "5", "--device", serials[1],
                                           "--device", serials[0]};
    // The boards have already been read above, so their noise has moved on; from here on only
    // names and statuses are checked, not contents.
    ASSERT_EQ(RunCli(args, environment).status, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / ("b_" + serials[0] + "_TZ48016C-6.adc")));
    EXPECT_TRUE(std::filesystem::exists(folder / ("b_" + serials[1] + "_TZ48010C-2.adc")));
    // The same command again finds its own files in place and must refuse with status 8.
    const CliResult again = RunCli(args, environment);
    EXPECT_EQ(again.status, 8);
    EXPECT_NE(again.err.find("exists; add --force"), std::string::npos) << again.err;
}

// Runs each of the fixture's three tests twice, once per source.
INSTANTIATE_TEST_SUITE_P(InProcessAndOnTerminals, SeveralBoards, ::testing::Values("inprocess", "terminals"));

// One board failing ends its own column or file; the others go on, and the
// exit status is that board's.
TEST(SeveralBoardsFaults, OneBoardsFaultEndsOnlyItsOwnRecord) {
    // Only the middle controller has the fault, so there is a healthy one on either side of it.
    const std::string simulate = "TZ4870_SIMULATE=seed=1;clock=virtual|seed=2;clock=virtual;fault=unplug:30|"
                                 "seed=3;clock=virtual";
    const CliResult capture = RunCli({"capture", "-n", "100", "--all"}, {simulate});
    EXPECT_EQ(capture.status, 6);
    EXPECT_NE(capture.err.find("HXSIM0002: Error while reading data"), std::string::npos) << capture.err;
    const auto lines = Lines(capture.out);
    // The failed board does not shorten the output: all 100 lines come, with its field left empty
    // from the 31st on.
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(Column(capture.out, 1)[29].empty(), false);
    EXPECT_EQ(Column(capture.out, 1)[30], "");
    EXPECT_NE(Column(capture.out, 2)[99], "");

    const auto folder = std::filesystem::temp_directory_path() / ("tz4870-fault-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const CliResult log =
        RunCli({"log", "-o", (folder / "f_{serial}.adc").string(), "--points", "100", "--period", "0", "--all"},
               {simulate});
    EXPECT_EQ(log.status, 6) << log.err;
    EXPECT_NE(log.err.find("HXSIM0002: Logging ended early: 30 of 100 points"), std::string::npos) << log.err;
    // A log cut short at 30 of 100 points is still closed properly: its last 5 bytes are the end
    // mark.
    const std::string failed = FileText(folder / "f_HXSIM0002.adc");
    EXPECT_EQ(failed.substr(failed.size() - 5), "END\r\n");
    EXPECT_NE(log.out.find("HXSIM0001: Logging complete"), std::string::npos) << log.out;
    EXPECT_NE(log.out.find("HXSIM0003: Logging complete"), std::string::npos) << log.out;
    std::filesystem::remove_all(folder);
}

TEST(SeveralBoardsUsage, ChoicesThatCannotBeMetAreRefused) {
    // Two controllers with the same settings, so {part} gives both the same file name and cannot
    // tell them apart, whereas {serial} can.
    const std::string simulate = "TZ4870_SIMULATE=1|1";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{"capture", "--all", "--device", "HXSIM0001"}, 2, "--all and --device exclude each other"},
        {{"capture", "--device", "HXSIM0001", "--device", "HXSIM0001"}, 2, "'HXSIM0001' is given twice"},
        {{"log", "-o", "x.adc", "--all", "--device", "HXSIM0001"}, 2, "--all and --device exclude each other"},
        {{"log", "-o", "/tmp/{part}.adc", "--all"}, 2, "would both log to"},
        {{"log", "-o", "/tmp/a.adc", "--all"}, 2, "gives no numbered names for 2 boards"},
        {{"identify", "--device", "HXSIM0001", "--device", "HXSIM0002"}, 2, "--device may be given once"},
        {{"log", "-o", "/tmp/x_{serial}.adc", "--all", "--json"}, 2, "--json logs one board"},
    };
    for (const auto& c : cases) {
        const CliResult result = RunCli(c.args, {simulate});
        EXPECT_EQ(result.status, c.status) << c.args[0] << ": " << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    // An empty list of controllers is no usage error: the arguments are valid, so the status is 3
    // and not 2.
    const CliResult none = RunCli({"capture", "--all"}, {"TZ4870_SIMULATE=fault=nodevice"});
    EXPECT_EQ(none.status, 3);
}

}  // namespace

}  // namespace tz4870
