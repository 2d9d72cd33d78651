#pragma once

#include <QDialog>
#include <QIcon>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/AnalysisArea.h"
#include "app/AppSettings.h"
#include "app/BoardPanes.h"
#include "app/DataFileCommands.h"
#include "app/DisplayTimer.h"
#include "app/HelpCommands.h"
#include "app/LinearityDock.h"
#include "app/LinkOpener.h"
#include "app/LoggingView.h"
#include "app/NoiseDock.h"
#include "app/SineDock.h"
#include "app/WindowPublishing.h"
#include "display/DisplayModel.h"
#include "platform/shell/Shell.h"
#include "plot/Color.h"
#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"
#include "session/CaptureSession.h"

class QContextMenuEvent;
class QMenu;
class QWidget;

namespace tz4870 {

class COptionsDlg;
class LogDlg;
struct Preferences;
class DeviceMonitor;
class MainControls;
class MainMenu;
class PlotPanel;
class Shell;
class StatusDisplay;
class UsbDriver;
enum class DeviceEvent;

// The program's only window. It owns the capture session (the controller
// link, the sample windows, the workers and the logging run), the plots and
// their panels, the settings dialogs, the view flags and colours, and wires
// the widgets to the session: every tick it shows the session's snapshot.
// The controls, the data files, logging, the analysis panels and the Help menu
// each have a class of their own; the handlers here hand over to them.
class Ctz4870Dlg : public QDialog, public WorkerErrorSink {
    Q_OBJECT

  public:
    static constexpr int kTimerPeriodMs = DisplayTimer::kPeriodMs;
    static constexpr const char* kNoDeviceCaption = "No Device (Tessara - tz4870)";

    // Tries once, silently, to open the controller link through `driver`.
    // The shell shows every box and dialog and performs every wait.
    Ctz4870Dlg(std::shared_ptr<UsbDriver> driver, Shell& shell, AppSettings settings = {});
    ~Ctz4870Dlg() override;

    Ctz4870Dlg(const Ctz4870Dlg&) = delete;
    Ctz4870Dlg& operator=(const Ctz4870Dlg&) = delete;

    // Watches for devices coming and going; the window takes ownership.
    void SetDeviceMonitor(std::unique_ptr<DeviceMonitor> monitor);
    // Folder of the program file, working folder of help and product page.
    void SetAppFolder(std::string folder) { appFolder = std::move(folder); }

    // Shows the data file at `path` as Load Data does, without its dialog.
    void OpenDataFile(const std::string& path);

    // Collect / Pause / Cancel (1025) and Reset (1026).
    void OnCollect();
    void OnReset();
    void UpdateStatus();
    // File > Exit; closing the window runs the same shutdown.
    void OnExit();
    // SIGINT or SIGTERM: File > Exit, but a settings file that cannot be
    // written is told on stderr only, since no one may be there to answer.
    void OnQuitSignal();
    // The evaluation host's identification message (user message 1024).
    std::uint32_t OnHostIdentify(std::uintptr_t, std::intptr_t) const { return settings.hostIdentification; }

    void LayoutPlots(int width, int height);
    // The area below the menu bar where every control lives.
    QWidget* Client() const { return client; }
    MainMenu& Menu() const { return *menu; }
    // Runs the command of a menu item or button; unknown ones are ignored.
    void OnCommand(int id);
    // A worker's report reaches the window's thread by post.
    void OnWorkerError(const WorkerError& error) noexcept override;

    // The further boards when several controllers are attached, a pane each.
    BoardPanes& Boards() const { return *panes; }

    // State the tests read.
    std::wstring PartName() const { return session.Board().partName; }
    bool HasLink() const { return session.HasLink(); }
    // The search started with the window has not been taken up yet.
    bool FirstSearchPending() const { return firstSearchPending; }
    bool IsTimerRunning() const { return timer.IsRunning(); }
    double DisplayScale() const { return displayScale; }
    CaptureSession& Session() { return session; }
    const WindowPublishing& Publishing() const { return publishing; }
    const LinePlot& GetLinePlot() const { return linePlot; }
    const HistogramPlot& GetHistogramPlot() const { return histogramPlot; }
    DisplayUnits Units() const { return units; }
    bool ZoomInMode() const { return zoomInMode; }
    bool ZoomOutMode() const { return zoomOutMode; }
    bool PanMode() const { return panMode; }
    COptionsDlg& OptionsDialog() const { return *optionsDlg; }
    LogDlg& LogDialog() const { return *logDlg; }
    const LogRun& CurrentLogRun() const { return session.CurrentLogRun(); }
    // Null until View > Noise Analysis first opens it.
    NoiseAnalysisPanel* NoisePanel() const { return noiseDock.Panel(); }
    // Null until View > Linearity, View > Sine Analysis first open them.
    LinearityPanel* LinearityAnalysisPanel() const { return linearityDock.Panel(); }
    SinePanel* SineAnalysisPanel() const { return sineDock.Panel(); }

    // Takes the Options dialog's settings over (after the dialog, and when
    // the preferences are applied).
    void ApplyOptions();
    // The View popup with the present check marks, as the plots' right-click shows it.
    std::unique_ptr<QMenu> BuildContextMenu();
    // The same, ended by Copy and Export PNG of `panel`'s picture when the
    // right-click was over a plot.
    std::unique_ptr<QMenu> BuildPlotMenu(PlotPanel* panel);
    // Every remembered choice as the window holds it now.
    Preferences CurrentPreferences() const;

  protected:
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  public slots:
    void done(int result) override;

  private:
    using TimerPause = DisplayTimer::Pause;

    void CreateControls();
    void OnInitDialog();

    // Ctz4870DlgCollect.cpp: collecting, the link and device presence
    void OnTimer();
    // Collect, Pause or Cancel on the window's own board.
    void ToggleOwnCollection();
    // Tools > Collect All, Pause All: every board at once, all reset before
    // any is read.
    void OnCollectAll();
    void OnPauseAll();
    // The Collect button as the selected board's run is.
    void ShowSelectedRunState();
    // The analysis panels analyse the selected board.
    void FollowSelectedBoard();
    // The Ref. Voltage and Bin Width fields show and edit the selected
    // board's settings: the own board's are held aside while a pane's are
    // in them.
    void ShowSelectedSettings();
    // What the fields hold now, into the pane whose settings they show.
    void KeepShownSettings();
    // Empties the display window and both plots (Reset without the link).
    void ClearPlots();
    // The plots and the status line of a display window just emptied.
    void ShowEmptiedDisplay();
    void UpdateScale();
    DisplayModel Model() const;
    // UpdateStatus when no worker does it on the next tick.
    void RefreshWhilePaused();
    void OnWorkerFailed(const WorkerError& error);
    void ShowWorkerError(const WorkerError& error);
    void Shutdown();
    // Before a run: checks the link against the board shown and rebuilds it
    // if needed, prompting when no controller answers; the board is then
    // shown. False when there is no link to run on (the reason has been shown).
    bool LinkForRun(TimerPause& pause);

    void ApplyDevice();
    // The title, caption, reference and scale of the session's board.
    void ShowBoard(double refVoltage);
    void OnDeviceChange(DeviceEvent event);
    // Takes up what the background search found, or starts one: a
    // controller slow to answer would otherwise hold the window for seconds.
    // `deviceArrived` (an arrival event) looks at once, even where the last
    // search found no device listed.
    void PollForDevice(bool deviceArrived = false);
    // The controller the window's first search found, taken up as opening
    // it in the constructor would have: silently, the display left as it is
    // (a file opened meanwhile stays, with its board).
    void TakeUpFirstLink(std::unique_ptr<DataCapture> link);

    // Ctz4870DlgCommands.cpp: the view commands, whose toggles pass the
    // negated flag and the preferences the saved one, and the menu commands.
    void SetFullscale(bool on);
    void SetPoints(bool on);
    void SetShowLinePlot(bool on);
    void SetShowHistogram(bool on);
    void OnMouseMode(int command);
    void OnResetZoomPan();
    void OnColors();
    void OnOptions();
    void OnPublishing();
    void OnSaveData();
    void OnLoadData();
    void ShowLoaded(const std::optional<LoadedData>& loaded);
    void OnExportCsv();
    // Data Logging: with further boards, of the selected board or of every
    // board into numbered files.
    void OnDataLogging();
    // The window's own board's logging run as the dialog set it up; false
    // when it did not start (the reason shown).
    bool StartOwnLog(TimerPause& pause);
    // The timer's share of a logging run: when it has ended, the window
    // shows itself idle, then the worker's failure (if any) and the end box.
    void FollowLogRun();
    // View > Noise Analysis, Linearity, Sine Analysis: `dock`'s panel opened
    // or closed, its menu item `command` checked to match.
    void OnAnalysisPanel(AnalysisDock& dock);
    static std::vector<AnalysisDock*> InRegistryOrder(std::vector<AnalysisDock*> docks);
    // The window grows by the analysis area when it appears and gives that
    // room back when the last panel closes, never beyond the screen.
    void FitAnalysisArea(bool appeared, bool gone);
    // With further boards the window grows to give each board's plots room,
    // never beyond the screen.
    void FitBoards();
    // Moves and shrinks the window into its screen's available geometry.
    void KeepOnScreen();
    void OnPrint();
    void OnExportPlotPng(const PlotPanel& panel);

    void LoadPreferences();
    // Each gives the empty text, or a sentence saying what was not saved.
    std::string SavePreferences();
    // The window's size, position and open panels, kept beside the preferences.
    static std::filesystem::path PlacementFile();
    void RestorePlacement();
    std::string SavePlacement();
    // The preferences and the placement saved as the program ends, and what
    // could not be saved told.
    void SaveSettingsForExit();
    void ResetPreferences();
    void ApplyPreferences(const Preferences& preferences);

    Shell& shell;
    const ShellOwner owner{static_cast<QWidget*>(this)};
    AppSettings settings;
    CaptureSession session;
    WindowPublishing publishing{session, shell, owner};
    // What the further boards' panes open their links on.
    std::shared_ptr<UsbDriver> driver;
    std::unique_ptr<BoardPanes> panes;
    // The serial of the pane whose settings the fields show; empty for the
    // own board.
    std::string settingsShownFor;
    DisplayTimer timer{*this};
    std::unique_ptr<DeviceMonitor> deviceMonitor;
    std::map<int, std::function<void()>> commands;
    QWidget* client = nullptr;
    MainMenu* menu = nullptr;
    bool shutDown = false;
    bool quitBySignal = false;

    std::string appFolder;
    std::unique_ptr<MainControls> controls;
    std::unique_ptr<StatusDisplay> status;
    std::unique_ptr<AnalysisArea> analysisArea;
    // What opening the analysis area added to the window, given back when
    // it closes.
    QSize grownForAnalysis{0, 0};
    LinePlot linePlot;
    HistogramPlot histogramPlot;
    QIcon appIcon;
    bool showLinePlot = true;
    bool showHistogram = true;
    bool pointsMode = false;
    bool zoomInMode = false;
    bool zoomOutMode = false;
    bool panMode = false;
    bool fullscale = false;
    bool printLandscape = true;
    Color backColor{0, 0, 0};
    Color axesColor{128, 128, 128};
    Color plotColor{0, 255, 255};
    Color printColor{0, 32, 96};
    DisplayUnits units = DisplayUnits::Volts;
    double displayScale = 1.0;
    std::wstring dataPath;

    COptionsDlg* optionsDlg = nullptr;
    LogDlg* logDlg = nullptr;
    DataFileCommands dataFiles{shell, *this, session, dataPath};
    HelpCommands help{shell, *this, timer, settings};
    LinkOpener links{shell, *this, session, settings.supportAddress};
    NoiseDock noiseDock{shell, *this, timer, session, settings.supportAddress, printLandscape};
    LinearityDock linearityDock{shell, *this, timer, session, settings.supportAddress, printLandscape};
    SineDock sineDock{shell, *this, timer, session, settings.supportAddress, printLandscape};
    // Every dock, in the order of the analysis registry (and of the View menu).
    std::vector<AnalysisDock*> analysisDocks = InRegistryOrder({&noiseDock, &linearityDock, &sineDock});
    // Built once the Data Logging dialog is.
    std::unique_ptr<LoggingView> logging;
    // While the preferences are applied, a reset of the display does not go
    // looking for a controller: start-up neither waits for the hardware nor
    // asks the user about it.
    bool applyingPreferences = false;
    bool firstSearchPending = true;
};

}  // namespace tz4870
