/*
 * Checks a shell that answers dialogs from queues instead of showing them. A test queues answers,
 * makes the calls a program would make, and then reads the records of what was asked. When nothing
 * is queued, a dialog gets the answer that commits to the least. Hooks on message boxes and sleeps
 * let a test act in the middle of such a call.
 */
#include <gtest/gtest.h>

#include "platform/shell/ScriptedShell.h"

namespace tz4870 {

namespace {

// Only buttons and title vary between tests; the Error icon is fixed here and read back from the
// records further down.
MessageBoxRequest Box(ShellButtons buttons, std::string title = "T") {
    return MessageBoxRequest{ShellOwner{}, std::move(title), "text", buttons, ShellIcon::Error};
}

TEST(ScriptedShellTest, UnansweredBoxesCommitToNothing) {
    struct Case {
        ShellButtons buttons;
        ShellAnswer expected;
    };
    // The fallback is Cancel where the box offers it, No for a plain yes or no question, and Ok
    // only where there is no other button.
    const Case cases[] = {
        {ShellButtons::Ok, ShellAnswer::Ok},
        {ShellButtons::OkCancel, ShellAnswer::Cancel},
        {ShellButtons::YesNo, ShellAnswer::No},
        {ShellButtons::YesNoCancel, ShellAnswer::Cancel},
        {ShellButtons::RetryCancel, ShellAnswer::Cancel},
    };
    for (const Case& c : cases) {
        ScriptedShell shell;
        EXPECT_EQ(shell.ShowMessageBox(Box(c.buttons)), c.expected) << static_cast<int>(c.buttons);
    }
}

TEST(ScriptedShellTest, AnswersComeInQueueOrderAndEveryBoxIsRecorded) {
    ScriptedShell shell;
    shell.QueueAnswer(ShellAnswer::Ok);
    shell.QueueAnswer(ShellAnswer::Cancel);
    EXPECT_EQ(shell.ShowMessageBox(Box(ShellButtons::OkCancel, "first")), ShellAnswer::Ok);
    EXPECT_EQ(shell.PendingAnswers(), 1u);
    EXPECT_EQ(shell.ShowMessageBox(Box(ShellButtons::OkCancel, "second")), ShellAnswer::Cancel);
    // The queue is empty by now, so this Cancel is the fallback, while the one before it was
    // queued. The box is recorded all the same.
    EXPECT_EQ(shell.ShowMessageBox(Box(ShellButtons::OkCancel, "third")), ShellAnswer::Cancel);

    const auto boxes = shell.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].request.title, "first");
    EXPECT_EQ(boxes[0].answer, ShellAnswer::Ok);
    EXPECT_EQ(boxes[2].request.title, "third");
    EXPECT_EQ(boxes[2].request.icon, ShellIcon::Error);
    EXPECT_EQ(shell.PendingAnswers(), 0u);
}

TEST(ScriptedShellTest, DialogsCancelUnlessAnswered) {
    ScriptedShell shell;
    EXPECT_FALSE(shell.SaveFileDialog({}).has_value());
    EXPECT_FALSE(shell.OpenFileDialog({}).has_value());
    EXPECT_FALSE(shell.PrintDialog({}).has_value());
    EXPECT_FALSE(shell.PickColor(ShellOwner{}, 0x123456).has_value());
    bool ran = false;
    // With no dialog queued, RunModal returns Cancel without calling the function it was given.
    EXPECT_EQ(shell.RunModal("Options",
                             [&] {
                                 ran = true;
                                 return DialogResult::Ok;
                             }),
              DialogResult::Cancel);
    EXPECT_FALSE(ran) << "the real dialog must never be shown under test";

    shell.QueueSavePath("/tmp/a.adc");
    // An empty optional queues a cancel, so a script can place one between real answers.
    shell.QueueOpenPath(std::nullopt);
    shell.QueuePrint(ScriptedShell::PdfPrinter("/tmp/page.pdf", true));
    shell.QueueColor(0x00FF00);
    int touched = 0;
    shell.QueueDialog([&] {
        ++touched;
        return DialogResult::Ok;
    });
    EXPECT_EQ(shell.SaveFileDialog({}).value(), "/tmp/a.adc");
    EXPECT_FALSE(shell.OpenFileDialog({}).has_value());
    const auto printer = shell.PrintDialog({ShellOwner{}, true});
    ASSERT_TRUE(printer.has_value());
    EXPECT_EQ(printer->outputFile, "/tmp/page.pdf");
    EXPECT_TRUE(printer->landscape);
    EXPECT_EQ(shell.PickColor(ShellOwner{}, 0).value(), 0x00FF00u);
    // The function passed in would return Cancel, so Ok shows that the queued one ran in its
    // place.
    EXPECT_EQ(shell.RunModal("Colors", [] { return DialogResult::Cancel; }), DialogResult::Ok);
    EXPECT_EQ(touched, 1);

    // Cancelled dialogs are recorded too: one save and one open before anything was queued, and
    // one of each afterwards, make four.
    EXPECT_EQ(shell.FileDialogs().size(), 4u);
    EXPECT_EQ(shell.FileDialogs()[0].kind, ScriptedShell::FileDialogKind::Save);
    EXPECT_EQ(shell.ModalDialogs(), (std::vector<std::string>{"Options", "Colors"}));
    ASSERT_EQ(shell.PrintRequests().size(), 2u);
    EXPECT_TRUE(shell.PrintRequests()[1].landscape);
    EXPECT_EQ(shell.ColorPickers()[0].initial, 0x123456u);
}

TEST(ScriptedShellTest, SleepsAreInstantRecordedAndHooked) {
    ScriptedShell shell;
    std::chrono::milliseconds hooked{0};
    shell.OnSleep([&](std::chrono::milliseconds d) { hooked += d; });
    const auto before = std::chrono::steady_clock::now();
    shell.Sleep(std::chrono::milliseconds(1500));
    shell.Sleep(std::chrono::milliseconds(2500));
    // The two sleeps ask for 4000 ms together, so a shell that really slept would miss this limit
    // by far, even on a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    EXPECT_EQ(shell.TotalSlept(), std::chrono::milliseconds(4000));
    EXPECT_EQ(hooked, std::chrono::milliseconds(4000));
    EXPECT_EQ(shell.Sleeps().size(), 2u);
}

TEST(ScriptedShellTest, BoxHookSeesTheAnswerAndMayShowAnotherBox) {
    ScriptedShell shell;
    shell.QueueAnswer(ShellAnswer::Ok);
    int calls = 0;
    shell.OnMessageBox([&](const ScriptedShell::ShownBox& shown) {
        // Only the first call shows another box. If the nested box runs the hook as well, the
        // count ends the nesting there. ShowMessageBox must bear being entered again from its own
        // hook.
        if (++calls == 1) {
            EXPECT_EQ(shown.answer, ShellAnswer::Ok);
            shell.ShowMessageBox(Box(ShellButtons::Ok, "nested"));
        }
    });
    shell.ShowMessageBox(Box(ShellButtons::OkCancel, "outer"));
    ASSERT_EQ(shell.Boxes().size(), 2u);
    // The outer box is recorded before its hook runs, which is why the nested one comes second.
    EXPECT_EQ(shell.Boxes()[1].request.title, "nested");
}

TEST(ScriptedShellTest, OpenUrlIsRecordedWithTheConfiguredResult) {
    ScriptedShell shell;
    EXPECT_TRUE(shell.OpenUrl("https://example.com/a"));
    shell.SetOpenUrlResult(false);
    EXPECT_FALSE(shell.OpenUrl("https://example.com/b"));
    // The address is recorded whether or not opening it succeeds.
    EXPECT_EQ(shell.OpenedUrls().size(), 2u);
    shell.ClearRecords();
    EXPECT_TRUE(shell.OpenedUrls().empty());
}

}  // namespace

}  // namespace tz4870
