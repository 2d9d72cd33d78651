#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/MainMenu.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/mqtt/TestBroker.h"
#include "tests/mqtt/TestSubscriber.h"
#include "ui/PublishingDlg.h"

namespace tz4870 {
namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

bool Has(const Messages& messages, const std::string& topicEnd, const std::string& part) {
    for (const auto& [topic, payload] : messages) {
        if (topic.size() >= topicEnd.size() &&
            topic.compare(topic.size() - topicEnd.size(), topicEnd.size(), topicEnd) == 0 &&
            payload.find(part) != std::string::npos)
            return true;
    }
    return false;
}

class WindowPublishingTest : public MainWindowFixture {
  protected:
    // Tools > Publishing, filled in and confirmed as a user would.
    void ChoosePublishing(const std::string& address, bool on) {
        shell.QueueDialog([this, address, on] {
            auto* chosen = dialog->findChild<PublishingDlg*>();
            chosen->address->setText(QString::fromStdString(address));
            chosen->publish->setChecked(on);
            return DialogResult::Ok;
        });
        dialog->OnCommand(MenuCommand::kPublishing);
    }
    void Restart() {
        dialog->OnExit();
        dialog.reset();
        Open();
    }
};

TEST_F(WindowPublishingTest, CollectsToTheBrokerAndKeepsTheSettingAcrossARestart) {
    TestBroker broker;
    AddBoard();
    Open();
    TestSubscriber subscriber(broker.Url(), "lab-a/#");
    ChoosePublishing(broker.Url() + "/lab-a", true);
    EXPECT_TRUE(BoxTitles().empty());
    ASSERT_TRUE(dialog->Publishing().On());
    CollectUntilSamples();
    EXPECT_TRUE(subscriber.WaitFor([](const Messages& got) {
        return Has(got, "/status", "\"state\":\"collecting\"") && Has(got, "/codes", "2048");
    }));

    Restart();
    EXPECT_TRUE(subscriber.WaitFor([](const Messages& got) { return Has(got, "/status", "\"offline\""); }));
    EXPECT_TRUE(dialog->Publishing().On());
    EXPECT_EQ(dialog->Publishing().Options().url, broker.Url() + "/lab-a");
    EXPECT_TRUE(BoxTitles().empty());
    // Turned off, it stays off after the next start.
    ChoosePublishing(broker.Url() + "/lab-a", false);
    Restart();
    EXPECT_FALSE(dialog->Publishing().On());
}

TEST_F(WindowPublishingTest, AnAddressThatCannotBeUsedIsSaidOnceAndTurnsPublishingOff) {
    const std::vector<std::string> addresses = {"", "http://broker.lab", "mqtt://user:secret@broker.lab",
                                                "mqtt://broker.lab/a/#"};
    AddBoard();
    Open();
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        shell.ClearRecords();
        ChoosePublishing(address, true);
        EXPECT_FALSE(dialog->Publishing().On());
        ASSERT_EQ(BoxTitles(), std::vector<std::string>{"Publishing"});
        EXPECT_EQ(shell.Boxes()[0].request.text.find("secret"), std::string::npos);
    }
    CollectUntilSamples();
}

TEST_F(WindowPublishingTest, ARefusedLoginIsSaidAndTurnsPublishingOff) {
    TestBroker broker(TestBroker::Setup{"station", "kx7Rr2", false});
    ::setenv("TZ4870_MQTT_PASSWORD", "qz9Vv4", 1);
    AddBoard();
    Open();
    ChoosePublishing(broker.Url("station"), true);
    ::unsetenv("TZ4870_MQTT_PASSWORD");
    EXPECT_FALSE(dialog->Publishing().On());
    ASSERT_EQ(BoxTitles(), std::vector<std::string>{"Publishing"});
    EXPECT_NE(shell.Boxes()[0].request.text.find("refused"), std::string::npos);
    EXPECT_EQ(shell.Boxes()[0].request.text.find("qz9Vv4"), std::string::npos);
}

TEST_F(WindowPublishingTest, ABrokerAwayNeverHoldsUpCollection) {
    TestBroker broker;
    const std::string address = broker.Url();
    broker.Stop();
    AddBoard();
    Open();
    ChoosePublishing(address, true);
    EXPECT_TRUE(dialog->Publishing().On());
    EXPECT_TRUE(BoxTitles().empty());
    CollectUntilSamples();
}

}  // namespace
}  // namespace tz4870
