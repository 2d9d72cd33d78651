/*
 * Builds the main window's row of controls, its two plot panels and the notice line, and keeps
 * them in step with the menu. A press goes out through the command sink as a command identifier;
 * state comes back through the Show methods, which set the button and its menu item together.
 * Buttons are found again by the identifier given to them at creation. Layout places the title,
 * notice and panels and remembers its arguments, so that a notice that appears or goes can repeat
 * the last layout. Changing a panel's visibility does not move the other one, so Layout has to
 * follow with the new flags.
 */
#include "app/MainControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/BoardSettings.h"
#include "app/CTitle.h"
#include "app/MainMenu.h"
#include "plot/Color.h"
#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"
#include "ui/CDoubleEdit.h"
#include "ui/ControlId.h"
#include "ui/LongEdit.h"
#include "ui/PlotPanel.h"

namespace tz4870 {

using namespace MainControlId;

namespace {

QLabel* FieldLabel(QWidget* client, const char* name, const char* text, const QRect& geometry) {
    auto* label = new QLabel(QString::fromUtf8(text), client);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Gives a new control its identifier and position and returns it with its own type, so that
// creating and storing it is one expression. Button later finds the icon buttons by this
// identifier.
template <typename Control>
Control* Placed(Control* control, int id, const QRect& geometry) {
    SetControlId(control, id);
    control->setGeometry(geometry);
    return control;
}

}  // namespace

// Maps a control to the menu command it shares, such as kZoomIn from 1033 to 32800. Collect, Reset
// and Points have no menu item, so their own identifiers pass through; these lie between 1025 and
// 1044, well below the menu's, and one sink can tell them apart.
int MainControls::CommandOfButton(int id) {
    switch (id) {
        case kZoomIn:
            return MenuCommand::kZoomIn;
        case kZoomOut:
            return MenuCommand::kZoomOut;
        case kPan:
            return MenuCommand::kPan;
        case kShowLinePlot:
            return MenuCommand::kShowLinePlot;
        case kShowHistogram:
            return MenuCommand::kShowHistogram;
        case kFullscale:
            return MenuCommand::kFullscale;
        case kColors:
            return MenuCommand::kColors;
        case kOptions:
            return MenuCommand::kOptions;
        case kDataLogging:
            return MenuCommand::kDataLogging;
        default:
            return id;
    }
}

QIcon MainControls::ResourceIcon(int id) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(id);
    // A path starting with ":/" names a compiled-in Qt resource, and QFile can test for it. A
    // missing picture gives a null icon, which leaves the button blank but working.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

// A double-click interval of 500 ms gives a tip of 7500 ms. The product fits 16 bits up to an
// interval of 4369 ms, which gives 65535.
void MainControls::SetToolTip(QWidget* control, const QString& text) {
    control->setToolTip(text);
    // The duration is a 16-bit count of milliseconds there.
    control->setToolTipDuration((15 * QApplication::doubleClickInterval()) & 0xFFFF);
}

MainControls::MainControls(QWidget* client, MainMenu& menu, LinePlot& linePlot, HistogramPlot& histogramPlot,
                           const CommandSink& sink)
    : client(client), menu(menu) {
    title = new CTitle(client);
    title->setGeometry(0, 0, 0, 0);

    // The order here is the order on screen, from left to right. Ten buttons 22 pixels apart put
    // the last at 208, ending at 230, just short of Collect at 235; another icon would need the
    // fields after it moved.
    const struct {
        int id;
        int icon;
        bool checkable;
        const char* toolTip;
    } icons[] = {{kColors, 196, false, "Choose colors..."}, {kFullscale, 197, false, "Set fullscale"},
                 {kPoints, 204, false, "Set points"},       {kZoomIn, 193, true, "Zoom in"},
                 {kZoomOut, 194, true, "Zoom out"},         {kPan, 195, true, "Pan"},
                 {kOptions, 199, false, "Options..."},      {kDataLogging, 200, false, "Data log..."},
                 {kShowLinePlot, 201, true, "Hide line plot"}, {kShowHistogram, 202, true, "Hide histogram"}};
    int left = 10;
    for (const auto& icon : icons) {
        SetToolTip(IconButton(icon.id, left, icon.icon, icon.checkable, sink), QString::fromUtf8(icon.toolTip));
        left += 22;
    }

    collect = Placed(new QPushButton(QStringLiteral("Collect"), client), kCollect, QRect(235, 32, 65, 22));
    // The sink is copied into the handler, because the constructor's reference may be gone by the
    // time the button is pressed. With the client as context, Qt drops the connection when the
    // client is destroyed.
    QObject::connect(collect, &QPushButton::clicked, client, [sink] { sink(kCollect); });
    SetToolTip(collect, QStringLiteral("Start collecting"));
    reset = Placed(new QPushButton(QStringLiteral("Reset"), client), kReset, QRect(305, 32, 65, 22));
    QObject::connect(reset, &QPushButton::clicked, client, [sink] { sink(kReset); });
    SetToolTip(reset, QStringLiteral("Reset plot data"));

    FieldLabel(client, "refVoltageLabel", "Ref. Voltage", QRect(375, 32, 80, 22));
    refVoltage = Placed(new CDoubleEdit(client), kRefVoltage, QRect(455, 32, 55, 22));
    // A reference of 0 would make every code worth 0 volts.
    refVoltage->SetRange(BoardSettings::kLeastRefVoltage, BoardSettings::kMostRefVoltage);
    SetToolTip(refVoltage, QStringLiteral("Reference voltage, (change to match setup)"));

    FieldLabel(client, "binWidthLabel", "Bin Width", QRect(515, 32, 65, 22));
    binWidth = Placed(new LongEdit(client), kBinWidth, QRect(585, 32, 55, 22));
    binWidth->SetDigitsOnly(true);
    // A starting range only: ShowCodeRange replaces this one and the centre bin's once a board's
    // resolution is known.
    binWidth->SetRange(1, 16384);
    binWidth->SetValue(1);
    SetToolTip(binWidth, QStringLiteral("Width of histogram bins in ADC counts"));
    fixCenter = Placed(new QCheckBox(QStringLiteral("Fix Center Bin"), client), kFixCenter, QRect(645, 32, 110, 22));
    SetToolTip(fixCenter, QStringLiteral("Center histogram around the value on right"));
    centerBin = Placed(new LongEdit(client), kCenterBin, QRect(760, 32, 55, 22));
    centerBin->SetDigitsOnly(true);
    centerBin->SetRange(-16384, 16384);
    centerBin->SetValue(0);
    // The field starts out showing 1 over a value of 0; the first status
    // update writes both, unless the centre is fixed before it.
    centerBin->setText(QStringLiteral("1"));
    SetToolTip(centerBin, QStringLiteral("Histogram center bin number"));

    // The panels start with empty rectangles and get their real place from the first Layout call.
    linePanel = Placed(new PlotPanel(&linePlot, client), kLinePanel, QRect());
    histogramPanel = Placed(new PlotPanel(&histogramPlot, client), kHistogramPanel, QRect());

    notice = new QLabel(client);
    notice->setObjectName(QStringLiteral("notice"));
    QPalette noticeColours = notice->palette();
    noticeColours.setColor(QPalette::WindowText, QColor(128, 0, 0));
    notice->setPalette(noticeColours);
    // Hidden from the start, so that Layout reserves no line until SetNotice has a text to show.
    notice->hide();

    linePlot.xTitle = "Samples";
    linePlot.yTitle = "Volts";
    histogramPlot.xTitle = "ADC Counts";
    histogramPlot.yTitle = "Samples";
    linePlot.dirty = true;
    histogramPlot.dirty = true;
    // These two calls come last because they look up the icon buttons and use the panels made
    // above.
    ShowLinePlot(true);
    ShowHistogram(true);
}

QPushButton* MainControls::IconButton(int id, int left, int icon, bool checkable, const CommandSink& sink) {
    auto* button = Placed(new QPushButton(client), id, QRect(left, 32, 22, 22));
    button->setIcon(ResourceIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setCheckable(checkable);
    // In a dialog Qt makes push buttons auto-default, and Enter would then press one; this keeps
    // Enter away from the icons.
    button->setAutoDefault(false);
    // Icon buttons are not tab stops; they take the focus only when clicked.
    button->setFocusPolicy(Qt::ClickFocus);
    // The identifier is translated at the press, so callers pass the control's identifier here,
    // not the menu's.
    QObject::connect(button, &QPushButton::clicked, client, [sink, id] { sink(CommandOfButton(id)); });
    return button;
}

// The callers use the result without a test, so the identifier must be that of a push button made
// by the constructor.
QPushButton* MainControls::Button(int id) const {
    return FindControl<QPushButton>(client, id);
}

void MainControls::ShowRunState(RunState state) {
    // Indexed by the RunState value, so the rows must stay in the order Idle, Collecting, Logging.
    static constexpr std::pair<const char*, const char*> kCollectButton[] = {
        {"Collect", "Start collecting"}, {"Pause", "Pause collection"}, {"Cancel", "Cancel log"}};
    const auto& [text, toolTip] = kCollectButton[static_cast<int>(state)];
    collect->setText(QString::fromUtf8(text));
    SetToolTip(collect, QString::fromUtf8(toolTip));
    // The two locks differ: Reset is off only while logging, the settings only while collecting.
    // During a logging run Data Logging therefore stays available, as do Colors and Options.
    reset->setEnabled(state != RunState::Logging);
    const bool settings = state != RunState::Collecting;
    for (int id : {kColors, kOptions, kDataLogging}) Button(id)->setEnabled(settings);
    for (int command : {MenuCommand::kColors, MenuCommand::kOptions, MenuCommand::kDataLogging})
        menu.SetEnabled(command, settings);
}

void MainControls::ShowMouseMode(bool zoomIn, bool zoomOut, bool pan) {
    const std::pair<int, bool> modes[] = {{kZoomIn, zoomIn}, {kZoomOut, zoomOut}, {kPan, pan}};
    for (const auto& [id, on] : modes) {
        menu.SetChecked(CommandOfButton(id), on);
        // Neither setChecked on a button nor on a menu action emits the signal that feeds the
        // sink, so showing a state does not run the command again. It also overwrites the toggle
        // Qt made when the user pressed the button.
        Button(id)->setChecked(on);
    }
    linePanel->SetMouseMode(zoomIn, zoomOut, pan);
    histogramPanel->SetMouseMode(zoomIn, zoomOut, pan);
}

void MainControls::ShowLinePlot(bool on) {
    menu.SetChecked(MenuCommand::kShowLinePlot, on);
    SetToolTip(Button(kShowLinePlot), on ? QStringLiteral("Hide line plot") : QStringLiteral("Show line plot"));
    Button(kShowLinePlot)->setChecked(on);
    linePanel->setVisible(on);
}

void MainControls::ShowHistogram(bool on) {
    menu.SetChecked(MenuCommand::kShowHistogram, on);
    SetToolTip(Button(kShowHistogram), on ? QStringLiteral("Hide histogram") : QStringLiteral("Show histogram"));
    Button(kShowHistogram)->setChecked(on);
    histogramPanel->setVisible(on);
}

// The button is not checkable, so its icon and tip carry the state, while the menu item has a
// check mark.
void MainControls::ShowFullscale(bool on) {
    menu.SetChecked(MenuCommand::kFullscale, on);
    // The icon shows what the next press does.
    Button(kFullscale)->setIcon(ResourceIcon(on ? 198 : 197));
    SetToolTip(Button(kFullscale), on ? QStringLiteral("Set deviation from DC") : QStringLiteral("Set fullscale"));
}

// Points has no menu item, so only the button changes here.
void MainControls::ShowPoints(bool on) {
    Button(kPoints)->setIcon(ResourceIcon(on ? 205 : 204));
    SetToolTip(Button(kPoints), on ? QStringLiteral("Set lines") : QStringLiteral("Set points"));
    client->update();
}

void MainControls::ShowBoard(const std::wstring& partName, int resolutionBits, double reference) {
    ShowCodeRange(resolutionBits);
    title->SetNameText(partName);
    refVoltage->SetValue(reference);
}

void MainControls::ShowSettings(double reference, std::int32_t binWidthValue, int resolutionBits) {
    // The range goes first, so that the bin width below is set under the limits of this resolution
    // and not those of the board shown before.
    ShowCodeRange(resolutionBits);
    refVoltage->SetValue(reference);
    binWidth->SetValue(binWidthValue);
}

void MainControls::ShowCodeRange(int resolutionBits) {
    // Small parts keep the wider fields.
    const std::int32_t codes = std::max(16384, 1 << resolutionBits);
    centerBin->SetRange(-codes, codes);
    binWidth->SetRange(1, codes);
}

void MainControls::SetColors(const Color& back, const Color& axes, const Color& plot, const Color& print) {
    linePanel->SetColors(back, axes, plot, print);
    histogramPanel->SetColors(back, axes, plot, print);
}

void MainControls::RepaintPlots() {
    linePanel->update();
    histogramPanel->update();
}

void MainControls::SetNotice(const std::wstring& text) {
    const bool shown = !text.empty();
    notice->setText(QString::fromStdWString(text));
    // A new text in a notice already on display needs no new layout, nor does clearing one that is
    // hidden.
    if (shown == notice->isVisible()) return;
    // Has to come before Layout, which reads the notice's visibility to decide whether to reserve
    // its line, and after setText, since the line's height comes from the text.
    notice->setVisible(shown);
    Layout(laidOut.width, laidOut.height, laidOut.plotsWidth, laidOut.showLinePlot, laidOut.showHistogram);
}

std::wstring MainControls::NoticeText() const {
    return notice->text().toStdWString();
}

void MainControls::Layout(int width, int height, int plotsWidth, bool showLinePlot, bool showHistogram) {
    // Kept for SetNotice, which has only a text and no sizes of its own.
    laidOut = {width, height, plotsWidth, showLinePlot, showHistogram};
    // The title spans the whole client width, not just the plots' part, and its 55 pixels reach
    // behind the row of controls at 32 to 54.
    title->setGeometry(10, 0, width - 20, 55);
    title->update();
    // A notice takes a line of its own under the row of controls, where no
    // control and no plot covers it; the plots move down by that line.
    int top = 55;
    if (notice->isVisible()) {
        // A notice 17 pixels high takes a line of 19, and the plots then start at 74 instead of
        // 55.
        const int line = notice->sizeHint().height() + 2;
        notice->setGeometry(10, top, plotsWidth - 20, line);
        notice->raise();
        top += line;
    }
    // Leaves a margin of 10 pixels at the bottom: a client 489 high without a notice gives plots
    // of 424.
    const int plotHeight = height - 10 - top;
    if (showLinePlot && showHistogram) {
        // For a width of 833 half is 416: the line plot runs from 10 to 411 and the histogram from
        // 421 to 822. Both limits below take hold once half is under 220. At half 200 the line
        // plot ends at 215 and the histogram runs from 225 to 410, past the 400 available, so the
        // two still do not overlap.
        const int half = plotsWidth / 2;
        // At narrow widths the line plot keeps 205 pixels and the histogram
        // starts at 225, even if it then reaches beyond the client area.
        histogramPanel->setGeometry(std::max(half + 5, 225), top, half - 15, plotHeight);
        linePanel->setGeometry(10, top, std::max(half - 15, 205), plotHeight);
    } else if (showLinePlot) {
        linePanel->setGeometry(10, top, plotsWidth - 20, plotHeight);
    } else if (showHistogram) {
        histogramPanel->setGeometry(10, top, plotsWidth - 20, plotHeight);
    }
    client->update();
}

}  // namespace tz4870
