#include <gtest/gtest.h>

#include <QLabel>

#include <QImage>
#include <QPainter>
#include <functional>
#include <string>
#include <vector>

#include "app/MainMenu.h"
#include "datafiles/DataFileHeader.h"
#include "platform/shell/ScriptedShell.h"
#include "prefs/Preferences.h"
#include "tests/app/CommandsFixture.h"

namespace tz4870 {

namespace {

using namespace MenuCommand;

// A data file shown in the window: the whole of it on the trace, and its name
// and size beside the status line until the live view takes over.
class LoadedFileViewTest : public CommandsFixture {
  protected:
    // A 12-bit file of `written` of its `announced` codes, ended by END only
    // when all are there; its codes step from 100 to 200 halfway unless
    // `code` gives them.
    std::filesystem::path DataFile(const std::string& name, int announced, int written,
                                   const std::function<int(int)>& code = {},
                                   const std::wstring& part = L"TZ48010C-2") {
        std::string text = DataFileHeader::ForLog(part, 12, 4.096, 1.0, announced).Format();
        for (int i = 0; i < written; ++i)
            text += std::to_string(code ? code(i) : i < written / 2 ? 100 : 200) + "\r\n";
        if (written == announced) text += "END\r\n";
        TempFolder::Write(folder / name, text);
        return folder / name;
    }

    void Load(const std::filesystem::path& path) {
        shell.QueueOpenPath(path.string());
        dialog->OnCommand(kLoadData);
    }

    std::wstring Detail() const { return Title()->DetailText(); }

    QImage RenderTitle() const {
        QImage image(Title()->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        Title()->DrawItem(painter, 96);
        return image;
    }

    const QLabel* Notice() const { return dialog->Client()->findChild<QLabel*>(QStringLiteral("notice")); }
    std::string NoticeText() const { return Notice()->text().toStdString(); }

    // Pixels of the title's dark red (the name, the notice) inside `area`;
    // the status line is black.
    static int DarkRed(const QImage& image, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > c.green() + 60 && c.red() > c.blue() + 60;
            }
        }
        return count;
    }
};

TEST_F(LoadedFileViewTest, TheTraceSpansEveryLoadedCodeAndStaysWithTheWindowWhenCollecting) {
    Open();
    Load(DataFile("step.adc", 2000, 2000));
    const LinePlot& trace = dialog->GetLinePlot();
    ASSERT_EQ(trace.yValues.size(), 2000u);
    EXPECT_EQ(trace.xMax, 2000) << "the step at code 1000 lies inside the plot";
    EXPECT_EQ(trace.windowLength, 2000);

    // A collection keeps the grown window: its newest samples are the ones
    // at the right edge, not beyond it.
    AddBoard();
    CollectUntilSamples(50);
    dialog->OnCollect();
    EXPECT_EQ(dialog->Session().DisplayCapacity(), 2000);
    EXPECT_EQ(dialog->GetLinePlot().xMax, 2000);
}

TEST_F(LoadedFileViewTest, TheStatusLineNamesTheFileAndItsPointsUntilCollectTakesOver) {
    Open();
    const struct {
        const char* name;
        int announced;
        int written;
        const wchar_t* detail;
    } cases[] = {
        {"whole.adc", 2000, 2000, L" (500μ Volts), whole.adc: 2000 points"},
        {"cut.adc", 3000, 1200, L" (500μ Volts), cut.adc: 1200 of 3000 points (ended early)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(DataFile(c.name, c.announced, c.written, [](int i) { return 2000 + i % 2; }));
        EXPECT_EQ(StatusText(), L"DC: 2001 (2.001 Volts), RMS Noise 0.5");
        EXPECT_EQ(Detail(), c.detail);
    }

    AddBoard();
    CollectUntilSamples(50);
    EXPECT_TRUE(WaitUntil([&] { return Detail().find(L" samples") != std::wstring::npos; }))
        << "the live view says so";
    EXPECT_EQ(Detail().find(L"cut.adc"), std::wstring::npos);
}

TEST_F(LoadedFileViewTest, AFileNamedOnTheCommandLineIsShownAsLoadDataShowsIt) {
    Open();
    const auto path = DataFile("start.adc", 400, 400, [](int i) { return 2000 + i % 2; });
    dialog->OpenDataFile(path.string());
    EXPECT_EQ(dialog->Session().Snapshot().count, 400);
    EXPECT_EQ(StatusText(), L"DC: 2001 (2.001 Volts), RMS Noise 0.5");
    EXPECT_EQ(Detail(), L" (500μ Volts), start.adc: 400 points");
    EXPECT_EQ(dialog->CurrentPreferences().dataPath, path.wstring());
    EXPECT_TRUE(shell.FileDialogs().empty()) << "no dialog asks for the file";

    dialog->OpenDataFile((folder / "missing.adc").string());
    ASSERT_EQ(shell.Boxes().size(), 1u);
    EXPECT_EQ(shell.Boxes()[0].request.title, "Error reading data");
    EXPECT_EQ(dialog->Session().Snapshot().count, 400) << "the file on display stays";
}

// Lines that are not numbers look like samples of code 0 on the trace: the
// title says how many there were, as the command line's readers do, on a
// line of its own that a long status line cannot push out of sight; the
// live view and a clean file clear it.
TEST_F(LoadedFileViewTest, TheStatusSaysHowManyLinesWereNotNumbers) {
    Open();
    std::string text = DataFileHeader::ForLog(L"TZ48010C-2", 12, 4.096, 1.0, 5).Format();
    text += "2000\r\nabc\r\n2001\r\n\r\n2000\r\nEND\r\n";
    TempFolder::Write(folder / "garbled.adc", text);
    dialog->show();
    Load(folder / "garbled.adc");
    EXPECT_EQ(NoticeText(), "garbled.adc: 2 lines not a number, read as 0");
    EXPECT_TRUE(Detail().ends_with(L"garbled.adc: 5 points"));
    // What the user sees: the notice's pixels on the client as painted, and
    // no other control standing over any part of it.
    const QLabel* notice = Notice();
    ASSERT_TRUE(notice->isVisible());
    const QRect shown(notice->geometry().topLeft(),
                     QSize(notice->fontMetrics().horizontalAdvance(notice->text()), notice->height()));
    EXPECT_GT(DarkRed(dialog->Client()->grab().toImage(), shown), 40) << "the notice can be read";
    for (const QObject* child : dialog->Client()->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget == nullptr || widget == notice || !widget->isVisible()) continue;
        EXPECT_FALSE(widget->geometry().intersects(shown)) << widget->objectName().toStdString();
    }
    EXPECT_TRUE(notice->visibleRegion().contains(QRect(QPoint(0, 0), shown.size())));

    Load(DataFile("clean.adc", 4, 4));
    EXPECT_EQ(NoticeText(), "");
    EXPECT_TRUE(Notice()->isHidden());

    // Codes no 12-bit converter gives are told on the same line.
    text = DataFileHeader::ForLog(L"TZ48010C-2", 12, 4.096, 1.0, 4).Format();
    text += "2000\r\n4096\r\nx\r\n99999999999\r\nEND\r\n";
    TempFolder::Write(folder / "wild.adc", text);
    Load(folder / "wild.adc");
    EXPECT_EQ(NoticeText(),
              "wild.adc: 1 line not a number, read as 0; 2 codes out of range 0 to 4095, read as written "
              "(beyond 32 bits as the nearest 32-bit code)");
    Load(DataFile("clean.adc", 4, 4));
    EXPECT_EQ(Control(MainControlId::kLinePanel)->y(), 55) << "the plots take the line back";
    Load(folder / "garbled.adc");
    AddBoard();
    CollectUntilSamples(50);
    EXPECT_EQ(NoticeText(), "") << "the live view has no such lines";
}

// A 22-character part name set in the title's large font would run over the
// status box beside it; it is made to fit in front of the box.
TEST_F(LoadedFileViewTest, ALongPartNameStaysClearOfTheStatusBox) {
    Open();
    Load(DataFile(
        "long.adc", 100, 100, [](int i) { return 2000 + i % 2; }, L"TZ48016C-6-EXTENDED-22"));
    ASSERT_EQ(Title()->NameText().size(), 22u);
    ASSERT_FALSE(StatusText().empty());
    const QImage image = RenderTitle();
    const int inFront = DarkRed(image, QRect(0, 0, 205, image.height()));
    const int over = DarkRed(image, QRect(205, 0, image.width() - 205, image.height()));
    EXPECT_GT(inFront, 100) << "the name is shown";
    EXPECT_EQ(over, 0) << "no part of the name reaches the status box";
}

// A header may name its part with any bytes: escape sequences, a bell or a
// carriage return are shown as \xHH in the caption and the title, never
// passed on.
TEST_F(LoadedFileViewTest, ControlCharactersInAPartNameAreShownEscaped) {
    Open();
    Load(DataFile("odd.adc", 10, 10, [](int) { return 2000; }, L"TZ\x1b[31m\a\r\\X"));
    EXPECT_EQ(dialog->windowTitle().toStdWString(), L"TZ\\x1b[31m\\x07\\x0d\\x5cX");
    EXPECT_EQ(Title()->NameText(), L"TZ\\x1b[31m\\x07\\x0d\\x5cX");
}

// A file whose name is not UTF-8 (Latin-1 bytes) opens by its bytes from
// the command line, as the command-line tools open it, and is named with a
// replacement character.
TEST_F(LoadedFileViewTest, AFileNamedInAnotherEncodingOpensAndIsShownWithAReplacement) {
    Open();
    const std::filesystem::path file = DataFile("caf\xe9.adc", 6, 6, [](int) { return 2001; });
    dialog->OpenDataFile(file.string());
    EXPECT_TRUE(shell.Boxes().empty()) << shell.Boxes()[0].request.text;
    EXPECT_TRUE(Detail().ends_with(L"caf\uFFFD.adc: 6 points")) << QString::fromStdWString(Detail()).toStdString();
    EXPECT_EQ(dialog->Session().Snapshot().count, 6);
}

}  // namespace

}  // namespace tz4870
