#include <gtest/gtest.h>
#include <unistd.h>

#include <QSettings>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/WindowPlacement.h"

namespace tz4870 {

namespace {

class WindowPlacementFile : public ::testing::Test {
  protected:
    void TearDown() override { std::filesystem::remove_all(folder); }
    QString Name() const { return QString::fromStdString(file.string()); }

    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tz4870-placement-" + std::to_string(::getpid()));
    std::filesystem::path file = folder / WindowPlacement::kFileName;
};

// A serial comes from the device: whatever it holds, it names one group of
// its own under boards/ and comes back as it was, and no other key moves.
TEST_F(WindowPlacementFile, EveryBoardsSettingsComeBackUnderAGroupOfItsSerialAlone) {
    const struct {
        std::string serial;
        std::string group;
    } cases[] = {
        {"HXSIM0002", "HXSIM0002"},
        {"a-b_c.d", "a-b_c.d"},
        {"HXSIM0003/refVoltage", "HXSIM0003%2FrefVoltage"},
        {"../window", "..%2Fwindow"},
        {"window\\geometry", "window%5Cgeometry"},
        {"%41", "%2541"},
        {"a b=c;[d]", "a%20b%3Dc%3B%5Bd%5D"},
        {"\xC3\xBC", "%C3%BC"},
    };
    WindowPlacement placement;
    placement.geometry = "kept";
    placement.analysisWidth = 321;
    double reference = 1.0;
    for (const auto& each : cases) placement.boards[each.serial] = {reference += 0.25, 8};
    placement.boards["HXSIM0009"] = {std::nullopt, 2};
    ASSERT_EQ(placement.Save(file), "");

    const WindowPlacement back = WindowPlacement::Load(file);
    EXPECT_EQ(back.boards, placement.boards);
    EXPECT_EQ(back.geometry, QByteArray("kept"));
    EXPECT_EQ(back.analysisWidth, 321);
    QSettings raw(Name(), QSettings::IniFormat);
    raw.beginGroup("boards");
    QStringList groups = raw.childGroups();
    EXPECT_EQ(groups.size(), static_cast<qsizetype>(std::size(cases)) + 1);
    for (const auto& each : cases) {
        EXPECT_TRUE(groups.contains(QString::fromStdString(each.group))) << each.serial;
        raw.beginGroup(QString::fromStdString(each.group));
        EXPECT_EQ(raw.childKeys(), (QStringList{"binWidth", "refVoltage"})) << each.serial;
        EXPECT_TRUE(raw.childGroups().isEmpty()) << each.serial;
        raw.endGroup();
    }
    EXPECT_FALSE(raw.contains("HXSIM0009/refVoltage")) << "the part's default is kept as no value";
}

// Hand-edited values out of the fields' ranges, and groups no serial gives,
// are left out: the defaults instead.
TEST_F(WindowPlacementFile, ValuesOutOfRangeAndForeignGroupsAreLeftOut) {
    {
        std::filesystem::create_directories(folder);
        std::ofstream out(file);
        out << "[boards]\n"
               "A1\\refVoltage=11\nA1\\binWidth=0\n"
               "A2\\refVoltage=nan\nA2\\binWidth=many\n"
               "A3\\refVoltage=2.5\nA3\\binWidth=16\n"
               // The file's own escape of '%': the groups "%41" and "%2".
               "%2541\\binWidth=3\n"
               "%252\\binWidth=3\n";
    }
    const WindowPlacement back = WindowPlacement::Load(file);
    const std::map<std::string, BoardSettings> expected = {{"A1", {}}, {"A2", {}}, {"A3", {2.5, 16}}};
    EXPECT_EQ(back.boards, expected);
}

}  // namespace

}  // namespace tz4870
