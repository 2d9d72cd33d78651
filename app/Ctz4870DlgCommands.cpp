#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "acquisition/StartGate.h"
#include "app/Ctz4870Dlg.h"
#include "app/MainControls.h"
#include "app/MainMenu.h"
#include "app/StatusDisplay.h"
#include "datafiles/NumberedNames.h"
#include "platform/files/Files.h"
#include "platform/shell/Shell.h"
#include "report/PrintJob.h"
#include "report/PrintReport.h"
#include "ui/AnalysisPanel.h"
#include "ui/CColorsDlg.h"
#include "ui/CDoubleEdit.h"
#include "ui/COptionsDlg.h"
#include "ui/LogDlg.h"
#include "ui/LongEdit.h"
#include "ui/OptionsTarget.h"
#include "ui/PlotPanel.h"
#include "ui/PublishingDlg.h"

namespace tz4870 {

void Ctz4870Dlg::OnMouseMode(int command) {
    using namespace MenuCommand;
    zoomInMode = command == kZoomIn && !zoomInMode;
    zoomOutMode = command == kZoomOut && !zoomOutMode;
    panMode = command == kPan && !panMode;

    controls->ShowMouseMode(zoomInMode, zoomOutMode, panMode);
}

void Ctz4870Dlg::OnResetZoomPan() {
    linePlot.ResetView();
    histogramPlot.ResetView();
    controls->RepaintPlots();
}

void Ctz4870Dlg::SetShowLinePlot(bool on) {
    showLinePlot = on;
    controls->ShowLinePlot(on);
    panes->SetShown(showLinePlot, showHistogram);
    LayoutPlots(client->width(), client->height());
}

void Ctz4870Dlg::SetShowHistogram(bool on) {
    showHistogram = on;
    controls->ShowHistogram(on);
    panes->SetShown(showLinePlot, showHistogram);
    LayoutPlots(client->width(), client->height());
}

void Ctz4870Dlg::SetFullscale(bool on) {
    fullscale = on;
    controls->ShowFullscale(on);
    linePlot.fullscale = on;
    RefreshWhilePaused();
}

void Ctz4870Dlg::SetPoints(bool on) {
    pointsMode = on;
    linePlot.drawPoints = pointsMode;
    linePlot.dirty = true;
    controls->ShowPoints(on);
    RefreshWhilePaused();
}

void Ctz4870Dlg::OnColors() {
    TimerPause pause(timer);
    if (!CColorsDlg::EditColors(shell, this, plotColor, printColor, backColor, axesColor)) return;
    controls->SetColors(backColor, axesColor, plotColor, printColor);
    panes->SetColors(backColor, axesColor, plotColor, printColor);
}

void Ctz4870Dlg::OnOptions() {
    TimerPause pause(timer);
    // Cancel leaves the dialog's settings as they were; applying them anyway
    // puts back a display size that Load Data has changed.
    shell.RunModal("COptionsDlg", [this] {
        return optionsDlg->exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
    });
    ApplyOptions();
}

void Ctz4870Dlg::OnPublishing() {
    TimerPause pause(timer);
    bool on = publishing.On();
    PublishOptions options = publishing.Options();
    if (PublishingDlg::Edit(shell, this, on, options)) publishing.Apply(on, options);
}

void Ctz4870Dlg::ApplyOptions() {
    // What applying the Options does to this window, step by step; the order
    // and the conditions are the Options dialog's own.
    class WindowTarget final : public OptionsTarget {
      public:
        explicit WindowTarget(Ctz4870Dlg& window) : window(window) {}
        std::int32_t DisplayUnits() const override { return UnitsId(window.units); }
        void ChangeUnits(std::int32_t unitsChoice) override {
            window.units = UnitsFromId(unitsChoice).value_or(DisplayUnits::Counts);
            window.UpdateScale();
            window.RefreshWhilePaused();
        }
        std::int32_t DisplayCapacity() override { return window.session.DisplayCapacity(); }
        void ChangeSampleCount(std::int32_t sampleCount) override {
            window.status->SetWindowLength(sampleCount);
            window.session.SetDisplayCapacity(sampleCount);
            window.OnReset();
        }
        void SetRmsCount(std::int32_t rmsSamples) override {
            window.session.SetRmsCount(rmsSamples);
            window.RefreshWhilePaused();
        }
        void SetReadAhead(int commands) override { window.session.SetReadAhead(commands); }
        void InvalidateAll() override {
            window.update();
            window.controls->RepaintPlots();
        }

      private:
        Ctz4870Dlg& window;
    };
    WindowTarget target(*this);
    tz4870::ApplyOptions(*optionsDlg, target);
}

std::unique_ptr<QMenu> Ctz4870Dlg::BuildContextMenu() {
    using namespace MenuCommand;
    std::vector<std::pair<int, bool>> marks = {{kShowHistogram, showHistogram},
                                               {kShowLinePlot, showLinePlot},
                                               {kZoomIn, zoomInMode},
                                               {kZoomOut, zoomOutMode},
                                               {kPan, panMode},
                                               {kFullscale, fullscale}};
    for (const AnalysisDock* dock : analysisDocks)
        marks.emplace_back(AnalysisCommand(dock->Analysis().name), dock->IsOpen());
    return menu->BuildPopup(MainMenu::kViewPopup, this, marks);
}

std::unique_ptr<QMenu> Ctz4870Dlg::BuildPlotMenu(PlotPanel* panel) {
    std::unique_ptr<QMenu> popup = BuildContextMenu();
    if (panel == nullptr) return popup;
    popup->addSeparator();
    QAction* copy = popup->addAction(QStringLiteral("&Copy"));
    connect(copy, &QAction::triggered, this,
            [panel] { QGuiApplication::clipboard()->setImage(panel->Picture()); });
    QAction* exportPng = popup->addAction(QStringLiteral("&Export PNG..."));
    connect(exportPng, &QAction::triggered, this, [this, panel] { OnExportPlotPng(*panel); });
    return popup;
}

void Ctz4870Dlg::contextMenuEvent(QContextMenuEvent* event) {
    // The panels pass their right-clicks up to here, so the plots and the
    // empty parts of the window share this menu; over a plot it can also
    // take that plot away.
    PlotPanel* panel = nullptr;
    for (QWidget* under = childAt(event->pos()); under != nullptr && panel == nullptr;
         under = under->parentWidget())
        panel = qobject_cast<PlotPanel*>(under);
    const std::unique_ptr<QMenu> popup = BuildPlotMenu(panel);
    popup->exec(event->globalPos());
    event->accept();
}

void Ctz4870Dlg::OnExportPlotPng(const PlotPanel& panel) {
    TimerPause pause(timer);
    const QImage picture = panel.Picture();
    FileDialogRequest request;
    request.owner = owner;
    request.defaultExtension = "png";
    request.initialName = QString::fromStdWString(PartName()).toStdString() + ".png";
    request.initialFolder = Files::NativePath(dataPath).parent_path().string();
    request.filter = "PNG Images (*.png)|*.png|All Files (*.*)|*.*||";
    request.confirmOverwrite = true;
    const auto chosen = shell.SaveFileDialog(request);
    if (!chosen) return;
    QSaveFile file(QString::fromStdString(*chosen));
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        shell.ShowMessageBox({owner, "Export PNG", "The picture could not be written to " + *chosen + ".",
                              ShellButtons::Ok, ShellIcon::Error});
    }
}

void Ctz4870Dlg::OnSaveData() {
    TimerPause pause(timer);
    dataFiles.OnSaveData(*status->Own().refVoltage);
}

void Ctz4870Dlg::OnLoadData() {
    TimerPause pause(timer);
    ShowLoaded(dataFiles.OnLoadData());
}

void Ctz4870Dlg::OpenDataFile(const std::string& path) {
    TimerPause pause(timer);
    ShowLoaded(dataFiles.LoadData(path));
}

void Ctz4870Dlg::ShowLoaded(const std::optional<LoadedData>& loaded) {
    if (!loaded) return;
    // During a run the run's new samples follow the file's codes in the
    // display: the board, the reference and the status line stay the run's.
    if (session.WorkerRunning() || session.CurrentLogRun().Active()) {
        UpdateStatus();
        return;
    }
    session.ShowRecording(loaded->recording.board);
    ShowBoard(loaded->recording.refVoltage);
    const LoadedCounts& counts = loaded->counts;
    status->SetSource(StatusSource{loaded->name, counts.announced, counts.read, counts.notNumbers,
                                   counts.outOfRange, counts.limits});
    UpdateStatus();
}

void Ctz4870Dlg::OnExportCsv() {
    TimerPause pause(timer);
    UpdateScale();
    dataFiles.OnExportCsv(units, displayScale);
}

void Ctz4870Dlg::OnDataLogging() {
    TimerPause pause(timer);
    if (panes->Count() == 0) {
        if (logging->Ask()) StartOwnLog(pause);
        return;
    }
    const ShellAnswer which = shell.ShowMessageBox(
        {owner, "Data Logging",
         "Several boards are attached.\nLog every board, each into its own numbered file (Yes), or only the "
         "selected board (No)?",
         ShellButtons::YesNoCancel, ShellIcon::Question});
    if (which == ShellAnswer::Cancel) return;
    if (which == ShellAnswer::No && panes->Selected() == nullptr) {
        if (logging->Ask()) StartOwnLog(pause);
        return;
    }
    if (!logging->Ask()) return;
    const std::filesystem::path ownFile = Files::NativePath(logDlg->logPath);
    if (which == ShellAnswer::No) {
        panes->Selected()->StartLog(ownFile, logDlg->pointCount, logDlg->samplePeriod);
        ShowSelectedRunState();
        return;
    }
    // The window's own board logs into the file the dialog names, each
    // further board into the next free numbered names after it.
    const auto names =
        NumberedNames(ownFile, panes->Count(), [&ownFile](const std::filesystem::path& candidate) {
            std::error_code ignored;
            return candidate == ownFile || std::filesystem::symlink_status(candidate, ignored).type() !=
                                               std::filesystem::file_type::not_found;
        });
    if (!names) {
        shell.ShowMessageBox({owner, "Data Logging",
                              "\"" + ownFile.string() + "\" gives no numbered names for " +
                                  std::to_string(panes->Count() + 1) +
                                  " boards.\nChoose a file name that ends in a number, such as run_1.adc.",
                              ShellButtons::Ok, ShellIcon::Error});
        return;
    }
    panes->PauseAll();
    const auto gate = std::make_shared<StartGate>(static_cast<int>(panes->Count()) + 1);
    if (session.Collecting() && !session.Logging()) ToggleOwnCollection();
    session.SetStartGate(gate);
    if (!StartOwnLog(pause)) session.WithdrawFromStartGate();
    for (std::size_t i = 0; i < panes->Count(); ++i) {
        panes->Panes()[i]->StartLog((*names)[i], logDlg->pointCount, logDlg->samplePeriod, gate);
    }
    ShowSelectedRunState();
}

bool Ctz4870Dlg::StartOwnLog(TimerPause& pause) {
    if (session.CurrentLogRun().Active() && !session.WorkerRunning()) {
        // The run ended while the dialog was open (its worker read its last
        // point, or failed): it ends as the timer would have ended it, with
        // the rest of its samples, END and its message, once its writer has
        // written what was still queued.
        session.CurrentLogRun().WaitForEnd(std::chrono::steady_clock::now() + std::chrono::hours(1));
        FollowLogRun();
    } else if (session.CurrentLogRun().Active()) {
        logging->Replace();
    }

    if (!LinkForRun(pause)) return false;
    if (!logging->Start(*status->Own().refVoltage)) return false;
    // The display starts afresh with the run, not before: a run that cannot
    // start leaves the samples on screen. The run has emptied the display
    // window before its first code, which its writer may already have added;
    // only the plots follow here, and no Reset: a worker that has already
    // failed must not send it looking for a controller.
    ShowEmptiedDisplay();
    controls->ShowRunState(MainControls::RunState::Logging);
    return true;
}

void Ctz4870Dlg::FollowLogRun() {
    const LoggingView::Step step = logging->Follow();
    if (step == LoggingView::Step::Running) return;
    TimerPause pause(timer);
    controls->ShowRunState(MainControls::RunState::Idle);
    if (const auto failure = session.CurrentLogRun().Failure()) ShowWorkerError(*failure);
    status->SetLogRate(session.CurrentLogRun().RateText());
    UpdateStatus();
    if (step == LoggingView::Step::WriteFailed) {
        logging->ShowWriteFailure();
    } else {
        logging->ShowEnd();
    }
}

std::vector<AnalysisDock*> Ctz4870Dlg::InRegistryOrder(std::vector<AnalysisDock*> docks) {
    std::sort(docks.begin(), docks.end(), [](const AnalysisDock* a, const AnalysisDock* b) {
        return MenuCommand::AnalysisCommand(a->Analysis().name) <
               MenuCommand::AnalysisCommand(b->Analysis().name);
    });
    return docks;
}

void Ctz4870Dlg::OnAnalysisPanel(AnalysisDock& dock) {
    const int command = MenuCommand::AnalysisCommand(dock.Analysis().name);
    const bool wasEmpty = analysisArea->Empty();
    const bool open = dock.Toggle(*analysisArea, QString::fromStdString(dock.Analysis().title));
    menu->SetChecked(command, open);
    FitAnalysisArea(wasEmpty && open, analysisArea->Empty() && !wasEmpty);
    dock.Update(Model());
}

void Ctz4870Dlg::FitAnalysisArea(bool appeared, bool gone) {
    const QRect screenArea = screen()->availableGeometry();
    const QSize frameExtra = frameGeometry().size() - size();
    const QSize most = screenArea.size() - frameExtra;
    const int menuHeight = height() - client->height();
    const bool free = !isMaximized() && !isFullScreen();
    const QSize before = size();
    if (gone) {
        setMinimumHeight(menuHeight + MainControls::kMinimumClientHeight);
        if (free) resize(size() - grownForAnalysis);
        grownForAnalysis = QSize(0, 0);
    }
    if (appeared && free) {
        // Beside the plots when the screen has the width for both, else below.
        const int clientWidth = std::min(width() + analysisArea->ExtraWidth(), most.width());
        const bool beside = clientWidth - AnalysisArea::kPlotsMinimumWidth - AnalysisArea::kHandleSize - 10 >=
                            AnalysisArea::kMinimumWidth;
        resize(beside ? QSize(clientWidth, height())
                      : QSize(width(), std::min(height() + analysisArea->ExtraHeight(), most.height())));
    }
    // The client takes its new size only when the window's layout next runs
    // (at once when shown, at the first show when not); the side the area
    // takes, and so the height it needs, follow from the size it will have.
    LayoutPlots(width(), height() - menuHeight);
    // Below its own height a panel would cut its plots' titles; the screen
    // is the limit all the same.
    const int clientMinimum =
        std::max(MainControls::kMinimumClientHeight, analysisArea->MinimumClientHeight());
    setMinimumHeight(std::min(menuHeight + clientMinimum, most.height()));
    KeepOnScreen();
    if (free && !analysisArea->Empty()) grownForAnalysis += size() - before;
}

void Ctz4870Dlg::FitBoards() {
    const int boards = static_cast<int>(panes->Count()) + 1;
    if (boards < 2) return;
    const int wanted = BoardPanes::kOwnControlsHeight + boards * BoardPanes::kWantedBoardHeight;
    if (client->height() >= wanted) return;
    resize(width(), height() + wanted - client->height());
    KeepOnScreen();
}

void Ctz4870Dlg::KeepOnScreen() {
    if (isMaximized() || isFullScreen()) return;
    const QRect screenArea = screen()->availableGeometry();
    const QSize frameExtra = frameGeometry().size() - size();
    const QSize most = screenArea.size() - frameExtra;
    if (width() > most.width() || height() > most.height()) {
        resize(std::min(width(), most.width()), std::min(height(), most.height()));
    }
    QRect frame = frameGeometry();
    if (frame.right() > screenArea.right()) frame.moveRight(screenArea.right());
    if (frame.bottom() > screenArea.bottom()) frame.moveBottom(screenArea.bottom());
    if (frame.left() < screenArea.left()) frame.moveLeft(screenArea.left());
    if (frame.top() < screenArea.top()) frame.moveTop(screenArea.top());
    if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
}

void Ctz4870Dlg::OnPrint() {
    // The display stays still for the whole command; the worker keeps capturing.
    TimerPause pause(timer);
    PrintJob::ForPrinters(shell, owner, settings.supportAddress).Run(printLandscape, [this] {
        PrintReportInput input = status->PrintInput();
        input.partName = PartName();
        input.units = units;
        input.displayScale = displayScale;
        session.ReadDisplay([&input](const SampleWindow& window) { input.ReadStatistics(window); });
        input.showLinePlot = showLinePlot;
        input.showHistogram = showHistogram;
        return input;
    });
}

}  // namespace tz4870
