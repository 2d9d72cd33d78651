#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/MainMenu.h"
#include "platform/draw/RecordingDeviceContext.h"
#include "plot/LinePlot.h"
#include "tests/app/CommandsFixture.h"
#include "ui/LinearityPanel.h"
#include "ui/LinearityView.h"

namespace tz4870 {

namespace {

class FirstBoardTest : public CommandsFixture {};

// Before the first Collect the window reasons about the board it names: the
// empty trace is labelled in that board's volts (16 codes of the 16-bit
// board are 5 mV, not 16 V), and the Linearity planner counts its codes.
TEST_F(FirstBoardTest, BeforeTheFirstCollectTheBoardShownIsTheBoardReasonedAbout) {
    // The panel comes back open from the last run, before the first search
    // for a controller has ended.
    Open();
    dialog->OnCommand(MenuCommand::kLinearity);
    dialog->OnExit();
    dialog.reset();
    AddBoard("part=TZ48016C-6;volts=0;noise=0");
    Open();
    dialog->show();
    Pump(std::chrono::milliseconds(50));
    ASSERT_EQ(Caption(), "TZ48016C-6");

    LinePlot plot = dialog->GetLinePlot();
    RecordingDeviceContext dc(400, 400);
    plot.Draw(dc, 400, 400, false);
    std::vector<std::string> texts;
    for (const auto& text : dc.texts) texts.push_back(text.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Volts"), texts.end());
    // 16 codes of 20.48 V over 2^16 are 5 mV: the top tick reads in millivolts.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t == "5m"; }))
        << "labels in the 16-bit board's volts";
    EXPECT_TRUE(std::none_of(texts.begin(), texts.end(), [](const std::string& t) { return t == "16"; }));

    LinearityPanel* panel = dialog->LinearityAnalysisPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !panel->Busy(); }));
    std::string plan;
    for (const std::string& line : panel->View().FigureLines()) {
        if (line.rfind("Planner", 0) == 0) plan = line;
    }
    EXPECT_NE(plan.find("needs 6.83e+07 samples"), std::string::npos) << "the 16-bit figure: " << plan;
}

}  // namespace

}  // namespace tz4870
