#include "app/Ctz4870Dlg.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <iostream>
#include <utility>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "app/MainControls.h"
#include "app/MainMenu.h"
#include "app/PlotReadout.h"
#include "app/StatusDisplay.h"
#include "app/WindowPlacement.h"
#include "datafiles/DataFileError.h"
#include "platform/files/Files.h"
#include "platform/hotplug/DeviceMonitor.h"
#include "platform/shell/Shell.h"
#include "platform/text/Utf8.h"
#include "prefs/Preferences.h"
#include "prefs/PrefsLocation.h"
#include "prefs/PrefsPersistence.h"
#include "ui/CDoubleEdit.h"
#include "ui/COptionsDlg.h"
#include "ui/LogDlg.h"
#include "ui/PlotPanel.h"

namespace tz4870 {

namespace {

std::int32_t Packed(const Color& color) {
    return static_cast<std::int32_t>(color.value);
}

Color Unpacked(std::int32_t value) {
    return Color::FromValue(static_cast<std::uint32_t>(value));
}

}  // namespace

Ctz4870Dlg::Ctz4870Dlg(std::shared_ptr<UsbDriver> usb, Shell& shell, AppSettings settings)
    : QDialog(nullptr), shell(shell), settings(std::move(settings)), session(usb, *this), driver(usb) {
    links.SetDriver(std::move(usb));
    setWindowTitle(QString::fromUtf8(kNoDeviceCaption));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    // The first search, like every idle one, runs beside the window: a
    // controller slow to answer would otherwise keep the window from showing
    // for seconds. The first tick after it has ended takes the link up.
    session.StartSearch();
    appIcon = MainControls::ResourceIcon(128);

    using namespace MenuCommand;
    commands = {
        {MainControlId::kCollect, [this] { OnCollect(); }},
        {MainControlId::kReset, [this] { OnReset(); }},
        {kExit, [this] { OnExit(); }},
        {kZoomIn, [this] { OnMouseMode(kZoomIn); }},
        {kZoomOut, [this] { OnMouseMode(kZoomOut); }},
        {kPan, [this] { OnMouseMode(kPan); }},
        {kResetZoomPan, [this] { OnResetZoomPan(); }},
        {kShowLinePlot, [this] { SetShowLinePlot(!showLinePlot); }},
        {kShowHistogram, [this] { SetShowHistogram(!showHistogram); }},
        {kFullscale, [this] { SetFullscale(!fullscale); }},
        // The points button has no menu item of its own.
        {MainControlId::kPoints, [this] { SetPoints(!pointsMode); }},
        {kColors, [this] { OnColors(); }},
        {kOptions, [this] { OnOptions(); }},
        {kPublishing, [this] { OnPublishing(); }},
        {kHelpContents, [this] { help.OnHelpContents(appFolder); }},
        {kProductPage, [this] { help.OnProductPage(QString::fromStdWString(PartName()).toStdString()); }},
        {kAbout, [this] { help.OnAbout(); }},
        {kSaveData, [this] { OnSaveData(); }},
        {kLoadData, [this] { OnLoadData(); }},
        {kDataLogging, [this] { OnDataLogging(); }},
        {kCollectAll, [this] { OnCollectAll(); }},
        {kPauseAll, [this] { OnPauseAll(); }},
        {kPrint, [this] { OnPrint(); }},
        {kExportCsv, [this] { OnExportCsv(); }},
        {kResetPreferences, [this] { ResetPreferences(); }}};
    for (AnalysisDock* dock : analysisDocks)
        commands[AnalysisCommand(dock->Analysis().name)] = [this, dock] { OnAnalysisPanel(*dock); };
    optionsDlg = new COptionsDlg(this);
    logDlg = new LogDlg(shell, this);
    logging = std::make_unique<LoggingView>(shell, *this, session, *logDlg);
    CreateControls();
    OnInitDialog();
}

Ctz4870Dlg::~Ctz4870Dlg() {
    if (deviceMonitor) deviceMonitor->Stop();
    // The window may go without having been closed (a test, an exception in
    // the program); a worker must not outlive the state it writes.
    timer.StopForGood();
    try {
        session.Stop();
    } catch (const DataFileError&) {
        // A log whose rest could not be written keeps what it has; nobody is
        // left to tell.
    }
    session.CloseLink();
}

void Ctz4870Dlg::SetDeviceMonitor(std::unique_ptr<DeviceMonitor> monitor) {
    if (deviceMonitor) deviceMonitor->Stop();
    deviceMonitor = std::move(monitor);
    if (!deviceMonitor) return;
    deviceMonitor->Start([this](DeviceEvent event) {
        QMetaObject::invokeMethod(
            this, [this, event] { OnDeviceChange(event); }, Qt::QueuedConnection);
    });
}

void Ctz4870Dlg::OnCommand(int id) {
    const auto found = commands.find(MainControls::CommandOfButton(id));
    if (found != commands.end() && found->second) found->second();
}

void Ctz4870Dlg::LayoutPlots(int width, int height) {
    const QRect plots = analysisArea->Layout(width, height);
    // With further boards the window's own keeps the top band and the panes
    // share the rest; alone it has the whole area, as it always had.
    const int own = panes->Layout(QRect(0, 0, plots.width(), plots.height()));
    controls->Layout(width, own, plots.width(), showLinePlot, showHistogram);
}

bool Ctz4870Dlg::eventFilter(QObject* watched, QEvent* event) {
    // A click on the window's own plots chooses its own board.
    if (panes && event->type() == QEvent::MouseButtonPress && panes->Selected() != nullptr &&
        (watched == controls->linePanel || watched == controls->histogramPanel)) {
        panes->Select(nullptr);
    }
    if (watched == client && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        LayoutPlots(size.width(), size.height());
    }
    return QDialog::eventFilter(watched, event);
}

void Ctz4870Dlg::CreateControls() {
    auto* menuBar = new QMenuBar(this);
    menu = new MainMenu(menuBar, [this](int id) { OnCommand(id); });
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->installEventFilter(this);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->setMenuBar(menuBar);
    frame->addWidget(client);

    controls = std::make_unique<MainControls>(client, *menu, linePlot, histogramPlot,
                                              [this](int id) { OnCommand(id); });
    panes = std::make_unique<BoardPanes>(client, driver, [this] {
        if (panes->Count() > 0) menu->AddBoardCommands();
        ShowSelectedSettings();
        FollowSelectedBoard();
        FitBoards();
        LayoutPlots(client->width(), client->height());
        ShowSelectedRunState();
    });
    controls->linePanel->installEventFilter(this);
    controls->histogramPanel->installEventFilter(this);
    analysisArea =
        std::make_unique<AnalysisArea>(client, [this] { LayoutPlots(client->width(), client->height()); });
    status = std::make_unique<StatusDisplay>(*controls, linePlot, histogramPlot, analysisDocks);
    controls->linePanel->SetReadout(
        [this](double x, double y) { return LineReadout(linePlot, x, y, linePlot.yTitle); });
    controls->histogramPanel->SetReadout(
        [this](double x, double y) { return HistogramReadout(histogramPlot, x, y); });
    controls->refVoltage->SetValue(session.Board().DefaultRefVoltage());
    timer.Start();

    // Collect and Pause from the keyboard without reaching for the button. A
    // field being edited keeps its spaces: a line edit claims printable keys
    // before any shortcut sees them.
    auto* collectKey = new QShortcut(QKeySequence(Qt::Key_Space), this);
    collectKey->setObjectName(QStringLiteral("collectKey"));
    connect(collectKey, &QShortcut::activated, this, [this] { OnCommand(MainControlId::kCollect); });

    // Narrower than the row of controls, the last fields and the status line
    // would be cut off.
    const int menuHeight = menuBar->sizeHint().height();
    setMinimumSize(MainControls::kMinimumClientWidth, MainControls::kMinimumClientHeight + menuHeight);
    resize(MainControls::kInitialClientWidth, MainControls::kInitialClientHeight + menuHeight);
    client->resize(MainControls::kInitialClientWidth, MainControls::kInitialClientHeight);
    LayoutPlots(MainControls::kInitialClientWidth, MainControls::kInitialClientHeight);
}

void Ctz4870Dlg::OnInitDialog() {
    setWindowIcon(appIcon);
    LoadPreferences();
    RestorePlacement();
}

std::filesystem::path Ctz4870Dlg::PlacementFile() {
    return Files::NativePath(PrefsLocation::ForCurrentUser().FolderPath()) / WindowPlacement::kFileName;
}

void Ctz4870Dlg::RestorePlacement() {
    const WindowPlacement placement = WindowPlacement::Load(PlacementFile());
    // The panel first: opening it widens the window, and the size restored
    // afterwards is the one the window had with the panel.
    for (AnalysisDock* dock : analysisDocks) {
        if (placement.openPanels.count(dock->Analysis().name)) OnAnalysisPanel(*dock);
    }
    analysisArea->SetSize(placement.analysisWidth, placement.analysisHeight);
    panes->Remember(placement.boards);
    publishing.Apply(placement.publishOn, placement.publishing);
    if (!placement.geometry.isEmpty()) restoreGeometry(placement.geometry);
    // A window remembered on a larger screen, or at a smaller scale, comes
    // back inside the screen it opens on.
    KeepOnScreen();
    LayoutPlots(client->width(), client->height());
}

std::string Ctz4870Dlg::SavePlacement() {
    WindowPlacement placement;
    placement.geometry = saveGeometry();
    for (const AnalysisDock* dock : analysisDocks) {
        if (dock->IsOpen()) placement.openPanels.insert(dock->Analysis().name);
    }
    placement.analysisWidth = analysisArea->Width();
    placement.analysisHeight = analysisArea->Height();
    KeepShownSettings();
    placement.boards = panes->Remembered();
    placement.publishOn = publishing.On();
    placement.publishing = publishing.Options();
    const std::string failure = placement.Save(PlacementFile());
    if (failure.empty()) return {};
    return "The window's size and panels could not be saved to \"" + PlacementFile().string() +
           "\": " + failure + ".";
}

void Ctz4870Dlg::SaveSettingsForExit() {
    std::string told;
    for (const std::string& failure : {SavePreferences(), SavePlacement()}) {
        if (failure.empty()) continue;
        std::cerr << "tz4870: " << failure << '\n';
        told += (told.empty() ? "" : "\n") + failure;
    }
    if (!told.empty() && !quitBySignal) {
        shell.ShowMessageBox({owner, "Settings Not Saved", told + "\nThe files keep what they held before.",
                              ShellButtons::Ok, ShellIcon::Warning});
    }
}

void Ctz4870Dlg::keyPressEvent(QKeyEvent* event) {
    // Escape would end a dialog; this one is the program, and ends only
    // through File > Exit or its close button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Ctz4870Dlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a shown window knows its frame and the screen it stands on.
    KeepOnScreen();
}

void Ctz4870Dlg::closeEvent(QCloseEvent* event) {
    Shutdown();
    QDialog::closeEvent(event);
}

void Ctz4870Dlg::done(int result) {
    Shutdown();
    QDialog::done(result);
}

// The location is taken afresh each time: the file follows APPDATA as it is
// at the moment the preferences are read or written.
void Ctz4870Dlg::LoadPreferences() {
    ApplyPreferences(tz4870::LoadPreferences(PrefsLocation::ForCurrentUser()));
}

std::string Ctz4870Dlg::SavePreferences() {
    const PrefsLocation location = PrefsLocation::ForCurrentUser();
    if (tz4870::SavePreferences(location, CurrentPreferences())) return {};
    return "The preferences could not be saved to \"" + Utf8FromWide(location.FilePath()) + "\".";
}

void Ctz4870Dlg::ResetPreferences() {
    // The file holds colours, folders and logging settings gathered over
    // months; one stray click must not throw them away.
    TimerPause pause(timer);
    const ShellAnswer answer = shell.ShowMessageBox(
        {owner, "Reset Preferences",
         "Return every setting (units, sample counts, colours, plot switches, logging settings and folders) "
         "to its default and delete the preferences file?",
         ShellButtons::YesNo, ShellIcon::Question});
    if (answer != ShellAnswer::Yes) return;
    ApplyPreferences(tz4870::ResetPreferences(PrefsLocation::ForCurrentUser()));
}

void Ctz4870Dlg::ApplyPreferences(const Preferences& preferences) {
    applyingPreferences = true;
    printLandscape = preferences.printLandscape;
    // A relative path of an older file counts from the folder the program
    // starts in, for the dialogs and the numbered names alike.
    dataPath = Files::AbsolutePath(preferences.dataPath);

    logDlg->SetLogSettings(preferences.pointCount, preferences.samplePeriod, preferences.durationMode,
                           Files::AbsolutePath(preferences.logPath));

    optionsDlg->TakeSettings(preferences);
    ApplyOptions();

    backColor = Unpacked(preferences.backColor);
    axesColor = Unpacked(preferences.axesColor);
    plotColor = Unpacked(preferences.plotColor);
    printColor = Unpacked(preferences.printColor);
    controls->SetColors(backColor, axesColor, plotColor, printColor);
    panes->SetColors(backColor, axesColor, plotColor, printColor);

    SetFullscale(preferences.fullscale);
    SetPoints(preferences.pointsMode);
    SetShowLinePlot(preferences.showLinePlot);
    SetShowHistogram(preferences.showHistogram);

    const DisplaySnapshot shown = session.Snapshot();
    if (shown.count > 0) {
        // A reset with data on display: the histogram takes the samples
        // around their centre, as every status update gives them, not the
        // raw codes, which would all fall outside its bins.
        UpdateStatus();
    } else {
        status->ShowEmpty(shown, Model());
    }
    applyingPreferences = false;
}

Preferences Ctz4870Dlg::CurrentPreferences() const {
    Preferences preferences;
    optionsDlg->KeepSettings(preferences);
    logDlg->KeepSettings(preferences);
    // The units the window took over: a choice it could not read is shown,
    // and kept, as counts.
    preferences.unitsChoice = UnitsId(units);
    preferences.backColor = Packed(backColor);
    preferences.axesColor = Packed(axesColor);
    preferences.plotColor = Packed(plotColor);
    preferences.printColor = Packed(printColor);
    preferences.pointsMode = pointsMode;
    preferences.fullscale = fullscale;
    preferences.printLandscape = printLandscape;
    preferences.showLinePlot = showLinePlot;
    preferences.showHistogram = showHistogram;
    preferences.dataPath = dataPath;
    return preferences;
}

}  // namespace tz4870
