/*
 * Runs loading, saving and resetting of preferences against real files, with a folder of its own
 * for each test. Most tests start from ExpectedDefaults, change a few fields and compare whole
 * Preferences values, so a field that changes by accident fails them too. Input reaches the reader
 * through WriteFile or LoadBody, and output is checked either by loading it again or byte by byte
 * through FileBytes. The fixture's location and File() must name the same file: one is what the
 * tested functions are given, the other is where the tests look.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "platform/files/Files.h"
#include "prefs/PreferenceTable.h"
#include "prefs/PrefsPersistence.h"
#include "tests/prefs/PrefsBytes.h"

namespace tz4870 {

namespace fs = std::filesystem;
using namespace prefs_bytes;

namespace {

// Serves only as text in the default paths; no test creates this folder or writes to it.
const std::wstring kDesktop = L"/home/tester/Desktop";

// Written out by hand rather than taken from the table, so that a wrong
// default in the table shows up here.
Preferences ExpectedDefaults() {
    // Numbers stand here in place of the named constants, so a changed constant is noticed as
    // well. The colours are plain decimal as in the file: 8421504 is 0x808080 and 16776960 is
    // 0xFFFF00.
    Preferences p;
    p.unitsChoice = 1008;
    p.sampleCount = 1000;
    p.rmsSamples = 64;
    p.backColor = 0;
    p.axesColor = 8421504;
    p.plotColor = 16776960;
    p.printColor = 6299648;
    p.pointCount = 100;
    p.durationMode = 1012;
    p.samplePeriod = 100;
    p.pointsMode = false;
    p.fullscale = false;
    p.printLandscape = true;
    p.showLinePlot = true;
    p.showHistogram = true;
    p.logPath = kDesktop + L"/TessaraModule_log_1.adc";
    p.dataPath = kDesktop + L"/TessaraModule_data_1.adc";
    // At this value saving writes no readahead line, so a file of defaults ends with datapath.
    p.readAhead = 1;
    return p;
}

// Gives every test an empty root folder and a location inside it, and removes the folder
// afterwards.
class PreferencesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time apart, and the test name does
        // so for tests within one process.
        root = fs::temp_directory_path() / ("tz4870-prefs-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown, and its process id can come round again,
        // so leftovers go first.
        fs::remove_all(root);
        fs::create_directories(root);
        // The appdata folder is named but not created, so a test starts with neither the file nor
        // its folders.
        location = {Files::WidePath(root / "appdata"), kDesktop};
    }
    void TearDown() override { fs::remove_all(root); }

    // The folders below appdata are spelled out here, so saving to another place makes the tests
    // fail instead of following along.
    fs::path File() const { return root / "appdata/VRL/tz4870/user_preferences.txt"; }

    // Reads in binary mode, so line ends and zero bytes arrive unchanged. A missing file reads as
    // an empty string, without an error.
    std::string FileBytes() const {
        std::ifstream in(File(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Replaces whatever the file held. The stream is a temporary that closes at the end of the
    // statement, so the bytes are on disk before a caller loads them.
    void WriteFile(const std::string& bytes) const {
        fs::create_directories(File().parent_path());
        std::ofstream(File(), std::ios::binary) << bytes;
    }

    // Loads a file made of our header and the given lines.
    Preferences LoadBody(const std::wstring& lines) const {
        // The header is put in front here, so the lines passed in hold settings only and bring
        // their own line ends.
        WriteFile(Utf16File(kHeader + lines));
        return LoadPreferences(location);
    }

    fs::path root;
    PrefsLocation location;
};

TEST_F(PreferencesTest, WithoutAFileEveryValueIsItsDefault) {
    EXPECT_EQ(LoadPreferences(location), ExpectedDefaults());
    EXPECT_EQ(PreferenceTable::Defaults(kDesktop), ExpectedDefaults());
    // The slash belongs to the part added to the folder, so an empty desktop folder gives a path
    // directly under the root.
    EXPECT_EQ(PreferenceTable::Defaults(L"").dataPath, L"/TessaraModule_data_1.adc");
}

// A preferences "file" that never ends (a pipe, a device) is no file: start-up
// goes on with the defaults at once instead of hanging on it.
TEST_F(PreferencesTest, WhatIsNotARegularFileGivesTheDefaultsAtOnce) {
    fs::create_directories(File().parent_path());
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    // A writer that never writes: without it opening the pipe would wait, with
    // it every read does.
    const int writer = ::open(File().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // "pipe" is only a label for the first round, which uses the pipe already in place.
    // "/dev/zero" is absolute, so the second round replaces the pipe with a link to the device.
    for (const char* device : {"pipe", "/dev/zero"}) {
        SCOPED_TRACE(device);
        if (fs::path(device).is_absolute()) {
            fs::remove(File());
            fs::create_symlink(device, File());
        }
        // A load that hangs outlives this test, so the thread shares ownership of the promise and
        // keeps its own copy of the location. References to locals or to the fixture would dangle
        // by then.
        auto outcome = std::make_shared<std::promise<Preferences>>();
        auto loaded = outcome->get_future();
        // Detached because joining would wait for the very hang being tested; the future from
        // std::async would also block in its destructor.
        std::thread([location = location, outcome] {
            outcome->set_value(LoadPreferences(location));
        }).detach();
        // This has to be an ASSERT: going on to get() after a timeout would wait without limit.
        ASSERT_EQ(loaded.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "still reading";
        EXPECT_EQ(loaded.get(), ExpectedDefaults());
    }
    ::close(writer);
}

TEST_F(PreferencesTest, DefaultsAreWrittenByteForByte) {
    // A longer file from before must not leave a tail behind.
    WriteFile(std::string(8192, 'x'));
    ASSERT_TRUE(SavePreferences(location, ExpectedDefaults()));

    std::ifstream in(fs::path(TZ4870_TEST_DATA) / "default_preferences.txt", std::ios::binary);
    const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A reference file that cannot be opened reads as empty; stopping here names that cause
    // instead of reporting a difference in the output.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(FileBytes(), expected);
}

TEST_F(PreferencesTest, SaveCreatesTheFoldersAndLeavesNoTemporaryFile) {
    // Neither fresh nor config exists yet, so saving has to create the whole chain of folders.
    location.appDataFolder = Files::WidePath(root / "fresh/config");
    ASSERT_TRUE(SavePreferences(location, ExpectedDefaults()));
    const fs::path folder = root / "fresh/config/VRL/tz4870";
    EXPECT_TRUE(fs::is_regular_file(folder / "user_preferences.txt"));
    // Counts the folder's entries: one is the preferences file itself, so a temporary file left
    // beside it would make two.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(PreferencesTest, SaveFailsQuietlyWhereNoFolderCanBeMade) {
    // A regular file in the place of a parent folder makes creation fail even for the root user,
    // whom permission bits would not stop.
    std::ofstream(root / "blocker") << "a file where a folder should be";
    location.appDataFolder = Files::WidePath(root / "blocker");
    EXPECT_FALSE(SavePreferences(location, ExpectedDefaults()));
    // The failed save must not get in the way of loading, which meets the same blocked path and
    // falls back to the defaults.
    EXPECT_EQ(LoadPreferences(location), ExpectedDefaults());
}

// Changes one field at a time, so that a failure points to a single key. The values have to lie
// inside the accepted ranges, because loading would bring others inside and the comparison would
// fail; several sit right on a limit, such as 30000 samples or 5000000 points.
TEST_F(PreferencesTest, EveryKeySurvivesSaveAndLoad) {
    struct Case {
        const char* key;
        std::function<void(Preferences&)> change;
    };
    const Case cases[] = {
        {"units ppm", [](Preferences& p) { p.unitsChoice = Preferences::kUnitsPpm; }},
        {"units counts", [](Preferences& p) { p.unitsChoice = Preferences::kUnitsAdcCounts; }},
        {"nsamp", [](Preferences& p) { p.sampleCount = 30000; }},
        {"nrms", [](Preferences& p) { p.rmsSamples = 2; }},
        {"backcolor", [](Preferences& p) { p.backColor = 0xFFFFFF; }},
        {"axescolor", [](Preferences& p) { p.axesColor = 0x123456; }},
        {"plotcolor", [](Preferences& p) { p.plotColor = 0x0000FF; }},
        {"printcolor", [](Preferences& p) { p.printColor = 0x000001; }},
        {"logpoints", [](Preferences& p) { p.pointCount = 5000000; }},
        {"logformat", [](Preferences& p) { p.durationMode = Preferences::kTimeMode; }},
        {"logdt", [](Preferences& p) { p.samplePeriod = 0; }},
        {"plotpoints", [](Preferences& p) { p.pointsMode = true; }},
        {"fullscale", [](Preferences& p) { p.fullscale = true; }},
        {"printlandscape", [](Preferences& p) { p.printLandscape = false; }},
        {"showlineplot", [](Preferences& p) { p.showLinePlot = false; }},
        {"showhistogram", [](Preferences& p) { p.showHistogram = false; }},
        {"logpath", [](Preferences& p) { p.logPath = L"/mnt/lab data/r\u00E9sultats/run 7.adc"; }},
        {"datapath", [](Preferences& p) { p.dataPath = L"/tmp/\U0001F600/x.adc"; }},
        {"empty datapath", [](Preferences& p) { p.dataPath = L""; }},
        {"readahead", [](Preferences& p) { p.readAhead = 64; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Preferences changed = ExpectedDefaults();
        c.change(changed);
        // Guards the table of cases: a change that happened to set the default would pass the
        // round trip without proving anything.
        ASSERT_NE(changed, ExpectedDefaults());
        ASSERT_TRUE(SavePreferences(location, changed));
        EXPECT_EQ(LoadPreferences(location), changed);
    }
}

// What the table accepts reads back as saved under either path key; what it
// refuses comes with its reason.
TEST_F(PreferencesTest, APathReadsBackAsSavedOrIsRefusedWithItsReason) {
    // "datapath", a space, two quotes and the line feed leave 243 units of
    // the reader's 255 to the path.
    struct Case {
        const char* name;
        std::wstring path;
        std::string problem;
    };
    // Lengths count UTF-16 units, not characters. The longest plain path is 1 + 242 = 243 units.
    // U+1F600 takes two units, so 1 + 240 + 2 is again 243, while 1 + 241 + 2 + 1 = 245 is two
    // over the limit.
    const Case cases[] = {
        {"plain", L"/home/tester/run 1.adc", ""},
        {"empty", L"", ""},
        {"longest", L"/" + std::wstring(242, L'a'), ""},
        {"longest, with a character beyond the first plane", L"/" + std::wstring(240, L'a') + L"\U0001F600", ""},
        {"one unit too long", L"/" + std::wstring(243, L'a'),
         "it is 1 character longer than the preferences file can hold"},
        {"two units too long", L"/" + std::wstring(241, L'a') + L"\U0001F600\u00e9",
         "it is 2 characters longer than the preferences file can hold"},
        {"line feed", L"/tmp/a\nb.adc", "it holds a line break"},
        {"carriage return", L"/tmp/a\rb.adc", "it holds a line break"},
        {"double quote", L"/tmp/\"b\".adc", "it holds a double quote"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problem = PreferenceTable::PathProblem(&Preferences::dataPath, c.path);
        // No problem becomes the empty text, which is how the cases mark an accepted path.
        EXPECT_EQ(problem.value_or(""), c.problem);
        if (problem) continue;
        Preferences saved = ExpectedDefaults();
        saved.dataPath = c.path;
        // The logpath key is one unit shorter than datapath, so a path that fits the datapath line
        // fits this one too.
        saved.logPath = c.path;
        ASSERT_TRUE(SavePreferences(location, saved));
        EXPECT_EQ(LoadPreferences(location), saved);
    }
}

TEST_F(PreferencesTest, KeysAreWrittenInTableOrderWithTheirFileTypes) {
    // The read-ahead stays at its default, so the expected text has no line for it. Words and
    // paths are written in quotes, numbers and switches without.
    Preferences p = ExpectedDefaults();
    p.unitsChoice = Preferences::kUnitsAdcCounts;
    p.durationMode = Preferences::kTimeMode;
    p.pointsMode = true;
    p.logPath = L"/l";
    p.dataPath = L"/d";
    ASSERT_TRUE(SavePreferences(location, p));
    EXPECT_EQ(FileBytes(),
              Utf16File(kHeader + L"units \"counts\"\r\nnsamp 1000\r\nnrms 64\r\nbackcolor 0\r\n"
                                  L"axescolor 8421504\r\nplotcolor 16776960\r\nprintcolor 6299648\r\n"
                                  L"logpoints 100\r\nlogformat \"time\"\r\nlogdt 100\r\nplotpoints true\r\n"
                                  L"fullscale false\r\nprintlandscape true\r\nshowlineplot true\r\n"
                                  L"showhistogram true\r\nlogpath \"/l\"\r\ndatapath \"/d\"\r\n"));
}

// Older versions share the file: at its default the read-ahead leaves their
// file as it was, and otherwise comes as one line after all of theirs, which
// they skip as a key they do not know.
TEST_F(PreferencesTest, ReadAheadIsWrittenLastAndOnlyAwayFromItsDefault) {
    std::ifstream in(fs::path(TZ4870_TEST_DATA) / "default_preferences.txt", std::ios::binary);
    const std::string olderFile{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(olderFile.empty());
    // The first case is the default and expects no extra line, so its file must equal the older
    // one exactly.
    const struct {
        std::int32_t readAhead;
        std::wstring line;
    } cases[] = {{1, L""}, {2, L"readahead 2\r\n"}, {8, L"readahead 8\r\n"}, {64, L"readahead 64\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readAhead);
        Preferences saved = ExpectedDefaults();
        saved.readAhead = c.readAhead;
        ASSERT_TRUE(SavePreferences(location, saved));
        EXPECT_EQ(FileBytes(), olderFile + Utf16(c.line));
        // For the value 1 this also shows that a missing line loads as 1.
        EXPECT_EQ(LoadPreferences(location), saved);
    }
}

// A file an older version wrote holds no read-ahead: one command at a time,
// as that version ran, and every other value as written.
TEST_F(PreferencesTest, AFileFromAnOlderVersionReadsOneCommandAhead) {
    const Preferences loaded = LoadBody(
        L"units \"ppm\"\r\nnsamp 2000\r\nnrms 128\r\nbackcolor 0\r\n"
        L"axescolor 8421504\r\nplotcolor 16776960\r\nprintcolor 6299648\r\n"
        L"logpoints 100\r\nlogformat \"points\"\r\nlogdt 0\r\n"
        L"plotpoints false\r\nfullscale false\r\nprintlandscape true\r\n"
        L"showlineplot true\r\nshowhistogram true\r\nlogpath \"/l\"\r\n"
        L"datapath \"/d\"\r\n");
    Preferences expected = ExpectedDefaults();
    expected.unitsChoice = Preferences::kUnitsPpm;
    expected.sampleCount = 2000;
    expected.rmsSamples = 128;
    expected.samplePeriod = 0;
    expected.logPath = L"/l";
    expected.dataPath = L"/d";
    EXPECT_EQ(loaded, expected);
    // Already covered by the comparison above, but stated as a number so that it holds even if the
    // expected defaults are edited.
    EXPECT_EQ(loaded.readAhead, 1);
}

// A value of the wrong kind is converted, not rejected, and the rest of the file still counts.
// Unknown words do not fall back to the default: "PPM" gives counts and "Points" gives time, since
// words are matched by exact case.
TEST_F(PreferencesTest, ValuesAreCoercedFromWhateverTokenHoldsThem) {
    struct Case {
        std::wstring lines;
        std::function<void(Preferences&)> expect;  // applied to the defaults
    };
    // Where one case holds two lines for a key, the later one wins; "counts" followed by a bare
    // volts therefore ends at the default. Switches are on only for the bare word true, so 1 and
    // "true" in quotes both turn the histogram off. Keys are matched by exact case as well, which
    // leaves NSAMP without effect.
    const Case cases[] = {
        {L"units \"ppm\"\r\n", [](Preferences& p) { p.unitsChoice = Preferences::kUnitsPpm; }},
        {L"units \"PPM\"\r\n", [](Preferences& p) { p.unitsChoice = Preferences::kUnitsAdcCounts; }},
        {L"units \"counts\"\r\nunits volts\r\n", [](Preferences&) {}},
        {L"units \"volts\r\n", [](Preferences& p) { p.unitsChoice = Preferences::kUnitsAdcCounts; }},
        {L"logformat \"time\"\r\n", [](Preferences& p) { p.durationMode = Preferences::kTimeMode; }},
        {L"logformat \"Points\"\r\n", [](Preferences& p) { p.durationMode = Preferences::kTimeMode; }},
        {L"logformat \"hours\"\r\nlogformat points\r\n", [](Preferences&) {}},
        {L"showhistogram 1\r\n", [](Preferences& p) { p.showHistogram = false; }},
        {L"showhistogram \"true\"\r\n", [](Preferences& p) { p.showHistogram = false; }},
        {L"plotpoints true\r\n", [](Preferences& p) { p.pointsMode = true; }},
        {L"nsamp \"5000\"\r\n", [](Preferences& p) { p.sampleCount = 100; }},
        {L"nsamp true\r\nlogdt true\r\n",
         [](Preferences& p) {
             // The word true counts as 1. That is below the smallest sample count, so it rises to
             // 100, while 1 is a valid period and stays.
             p.sampleCount = 100;
             p.samplePeriod = 1;
         }},
        {L"datapath 42\r\n", [](Preferences& p) { p.dataPath = L"42"; }},
        {L"datapath true\r\n", [](Preferences& p) { p.dataPath = L"true"; }},
        {L"datapath \"/tmp/cut.adc\r\n", [](Preferences& p) { p.dataPath = L"/tmp/cut.adc"; }},
        {L"NSAMP 5000\r\nNsamp 5000\r\nsamples 5000\r\n", [](Preferences&) {}},
        {L"nsamp 5000\r\nnsamp 6000\r\n", [](Preferences& p) { p.sampleCount = 6000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lines.begin(), c.lines.end()));
        Preferences expected = ExpectedDefaults();
        c.expect(expected);
        EXPECT_EQ(LoadBody(c.lines), expected);
    }
}

TEST_F(PreferencesTest, ValuesOutsideTheDialogRangesAreBroughtInside) {
    struct Case {
        std::wstring line;
        std::function<void(Preferences&)> expect;
    };
    // Numbers move to the nearer limit: nsamp 0 becomes 100, and 99999999999, too large for 32
    // bits, becomes 30000. For nrms the result is also rounded up to a power of two, so 3 gives 4
    // and 100 gives 128. Colours keep their low 24 bits instead: -1 gives 0xFFFFFF, and 33488896,
    // which is 0x1FF0000, gives 0xFF0000. A quoted "8" counts as 0 and so rises to 1.
    const Case cases[] = {
        {L"nsamp 0", [](Preferences& p) { p.sampleCount = 100; }},
        {L"nsamp -7", [](Preferences& p) { p.sampleCount = 100; }},
        {L"nsamp 99999999999", [](Preferences& p) { p.sampleCount = 30000; }},
        {L"nrms 0", [](Preferences& p) { p.rmsSamples = 2; }},
        {L"nrms 1", [](Preferences& p) { p.rmsSamples = 2; }},
        {L"nrms 3", [](Preferences& p) { p.rmsSamples = 4; }},
        {L"nrms 100", [](Preferences& p) { p.rmsSamples = 128; }},
        {L"nrms 128", [](Preferences& p) { p.rmsSamples = 128; }},
        {L"nrms 1000", [](Preferences& p) { p.rmsSamples = 256; }},
        {L"logpoints -1", [](Preferences& p) { p.pointCount = 0; }},
        {L"logpoints 0", [](Preferences& p) { p.pointCount = 0; }},
        {L"logpoints 5000001", [](Preferences& p) { p.pointCount = 5000000; }},
        {L"logdt -100", [](Preferences& p) { p.samplePeriod = 0; }},
        {L"logdt 1001", [](Preferences& p) { p.samplePeriod = 1000; }},
        {L"backcolor -1", [](Preferences& p) { p.backColor = 0xFFFFFF; }},
        {L"plotcolor 33488896", [](Preferences& p) { p.plotColor = 0xFF0000; }},
        {L"readahead 0", [](Preferences& p) { p.readAhead = 1; }},
        {L"readahead -8", [](Preferences& p) { p.readAhead = 1; }},
        {L"readahead 65", [](Preferences& p) { p.readAhead = 64; }},
        {L"readahead 99999999999", [](Preferences& p) { p.readAhead = 64; }},
        {L"readahead \"8\"", [](Preferences& p) { p.readAhead = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
        Preferences expected = ExpectedDefaults();
        c.expect(expected);
        EXPECT_EQ(LoadBody(c.line + L"\r\n"), expected);
    }
}

TEST_F(PreferencesTest, ADamagedLineKeepsWhatCameBefore) {
    // The backcolor line has no value, and reading ends there. The two sound lines after it differ
    // from the defaults on purpose, so applying either would fail the comparison.
    const Preferences loaded = LoadBody(
        L"units \"ppm\"\r\nnsamp 2000\r\nnrms 128\r\nbackcolor\r\naxescolor 255\r\nshowhistogram false\r\n");
    Preferences expected = ExpectedDefaults();
    expected.unitsChoice = Preferences::kUnitsPpm;
    expected.sampleCount = 2000;
    expected.rmsSamples = 128;
    EXPECT_EQ(loaded, expected);
}

TEST_F(PreferencesTest, AFileNotOursIsIgnoredAsAWhole) {
    // In order: another version number, another type, the header as single-byte text, and an empty
    // file. The first three also carry nsamp 2000, which would show if any setting were taken
    // before the header was refused.
    const std::string bodies[] = {
        Utf16File(L"type \"preferences\"\r\nversion 120423\r\nnsamp 2000\r\nfullscale true\r\n"),
        Utf16File(L"type \"settings\"\r\nversion 120424\r\nnsamp 2000\r\n"),
        "type \"preferences\"\r\nversion 120424\r\nnsamp 2000\r\n",
        "",
    };
    for (const std::string& bytes : bodies) {
        WriteFile(bytes);
        EXPECT_EQ(LoadPreferences(location), ExpectedDefaults());
    }
}

TEST_F(PreferencesTest, ResetDeletesTheFileAndGivesEveryDefault) {
    Preferences changed = ExpectedDefaults();
    changed.backColor = 0xFFFFFF;
    changed.plotColor = 0;
    changed.logPath = L"/elsewhere/log.adc";
    changed.dataPath = L"/elsewhere/data.adc";
    changed.showLinePlot = false;
    ASSERT_TRUE(SavePreferences(location, changed));

    // The result has to be the defaults themselves, not the values just saved.
    EXPECT_EQ(ResetPreferences(location), ExpectedDefaults());
    EXPECT_FALSE(fs::exists(File()));
    // With the file already gone, a second reset must give the same result.
    EXPECT_EQ(ResetPreferences(location), ExpectedDefaults());
}

TEST_F(PreferencesTest, LoadsTheSameFromAStream) {
    std::ifstream in(fs::path(TZ4870_TEST_DATA) / "default_preferences.txt", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(LoadPreferences(Stream(bytes), kDesktop), ExpectedDefaults());
    // A null stream stands for a file that could not be opened and gives the defaults.
    EXPECT_EQ(LoadPreferences(nullptr, kDesktop), ExpectedDefaults());
}

}  // namespace

}  // namespace tz4870
