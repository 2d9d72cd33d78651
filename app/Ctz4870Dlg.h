#pragma once

#include <QDialog>
#include <QIcon>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "acquisition/SampleWindow.h"
#include "app/AppSettings.h"
#include "plot/Color.h"

class CTitle;
class DataCapture;
class DeviceMonitor;
class PollingUsbDriver;
class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;
class Shell;
class UsbDriver;
enum class DeviceEvent;

// The program's only window and the owner of everything that lives while it
// runs: the controller link, the sample windows, the plots and their panels,
// the settings dialogs, the view flags and colours, and the flags shared with
// the worker thread.
//
// Member definitions are split by responsibility:
//   Ctz4870Dlg.cpp         construction, the controls, initialisation
//   Ctz4870DlgLayout.cpp   layout and painting
//   Ctz4870DlgCollect.cpp  Collect, Pause, Cancel, Reset, the timer, the status line, shutdown
//   Ctz4870DlgDevice.cpp   device presence: opening, polling, notifications, the prompt
// The menu and view commands, data files, logging and printing have files of
// their own and register their commands in OnCommand's table.
class Ctz4870Dlg : public QDialog {
    Q_OBJECT

  public:
    // Units, as the Options dialog's radio button identifiers.
    static constexpr int kUnitsVolts = 1008;
    static constexpr int kUnitsCounts = 1009;
    static constexpr int kUnitsPpm = 1010;

    static constexpr int kTimerPeriodMs = 15;
    // Client size of the dialog template (555 by 301 dialog units of an
    // 8-point dialog font: 6 by 13 pixels per 4 by 8 units at 96 dots per inch).
    static constexpr int kInitialClientWidth = 833;
    static constexpr int kInitialClientHeight = 489;

    // Tries once, silently, to open the controller link through `driver`.
    // The shell shows every box and dialog and performs every wait.
    Ctz4870Dlg(std::shared_ptr<UsbDriver> driver, Shell& shell, AppSettings settings = {});
    ~Ctz4870Dlg() override;

    Ctz4870Dlg(const Ctz4870Dlg&) = delete;
    Ctz4870Dlg& operator=(const Ctz4870Dlg&) = delete;

    // Watches for devices coming and going; the window takes ownership.
    void SetDeviceMonitor(std::unique_ptr<DeviceMonitor> monitor);

    // Collection (command 1025 and 1026) and the display timer.
    void OnCollect();
    void OnReset();
    void UpdateStatus();
    void UpdateScale();
    // File > Exit, and what closing the window runs.
    void OnExit();

    // Device presence.
    void ApplyDevice();
    std::unique_ptr<DataCapture> PromptForController();
    void OnDeviceChange(DeviceEvent event);
    // The evaluation host's identification message (user message 1024).
    std::uint32_t OnHostIdentify(std::uintptr_t wParam, std::intptr_t lParam) const;

    void LayoutPlots(int width, int height);
    // The area below the menu bar where every control lives.
    QWidget* Client() const { return client; }

    // Runs the command with the menu or button identifier; unknown ones are
    // ignored.
    void OnCommand(int id);

    // State the tests and the other parts of the window read.
    const std::wstring& PartName() const { return partName; }
    bool HasLink() const { return dataCapture != nullptr; }
    bool IsCollecting() const { return collecting; }
    bool IsWorkerRunning() const { return workerRunning; }
    bool IsLogging() const { return logging; }
    bool IsTimerRunning() const { return timerId != 0; }
    double DisplayScale() const { return displayScale; }
    int Units() const { return units; }
    SampleWindow& DisplayWindow() { return displayWindow; }

  signals:
    // A worker met a hardware error; emitted on the worker's thread, handled
    // on the window's.
    void WorkerFailed(int kind);

  protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Ctz4870Dlg.cpp
    void CreateControls();
    void AddToolTips();
    void OnInitDialog();
    QPushButton* CreateIconButton(int id, const char* member, int left, int icon, bool checkable);
    void SetToolTip(QWidget* control, const QString& text);

    // Ctz4870DlgCollect.cpp
    void StopTimer();
    void StartTimer();
    void OnTimer();
    void WaitForWorker(int pollMs);
    void SetCollectButton(const char* text, const char* toolTip);
    void EnableSettingsControls(bool enable);
    void StartCollectionWorker();
    void OnWorkerFailed(int kind);
    void ShowError(const char* title, const std::string& text, bool owned = true);
    void Shutdown();

    // Ctz4870DlgDevice.cpp
    // A new link through the polling driver, which skips devices that have
    // already failed the probe; `fullSearch` first forgets those failures, as
    // the user's own commands do.
    std::unique_ptr<DataCapture> OpenLink(bool fullSearch);
    void ReleaseLink();
    void PollForDevice();
    void SetCaption(const std::wstring& caption);

    std::shared_ptr<PollingUsbDriver> driver;
    Shell& shell;
    AppSettings settings;
    std::unique_ptr<DeviceMonitor> deviceMonitor;
    std::map<int, std::function<void()>> commands;

    QWidget* client = nullptr;

    std::string appFolder;
    CTitle* title = nullptr;
    QPushButton* fullscaleButton = nullptr;
    QPushButton* colorsButton = nullptr;
    QPushButton* zoomInButton = nullptr;
    QPushButton* zoomOutButton = nullptr;
    QPushButton* panButton = nullptr;
    QPushButton* optionsButton = nullptr;
    QPushButton* logButton = nullptr;
    QPushButton* histogramButton = nullptr;
    QPushButton* linePlotButton = nullptr;
    QPushButton* pointsButton = nullptr;
    QPushButton* collectButton = nullptr;
    QPushButton* resetButton = nullptr;
    QCheckBox* fixCenterCheck = nullptr;
    QLabel* refVoltageLabel = nullptr;
    QLabel* binWidthLabel = nullptr;

    std::unique_ptr<DataCapture> dataCapture;
    SampleWindow displayWindow;
    SampleWindow logWindow;
    QIcon appIcon;
    std::thread::id workerThread;
    int timerId = 0;
    bool showLinePlot = true;
    bool showHistogram = true;
    bool pointsMode = false;
    bool zoomInMode = false;
    bool zoomOutMode = false;
    bool panMode = false;
    bool fullscale = false;
    bool printLandscape = true;
    std::atomic<bool> collecting{false};
    std::atomic<bool> workerRunning{false};
    std::atomic<bool> logging{false};
    Color backColor{0, 0, 0};
    Color axesColor{128, 128, 128};
    Color plotColor{0, 255, 255};
    Color printColor{0, 32, 96};
    int units = kUnitsVolts;
    int partCode = 5;
    int resolutionBits = 12;
    // The last link's span factor, kept like partCode and resolutionBits so
    // that the display scale never has to reach into a link that a failing
    // worker may be releasing; 1 until a link has been opened.
    double spanFactor = 1.0;
    double displayScale = 1.0;
    std::string dataPath;
    std::wstring partName = L"NoDevice";

    bool shutDown = false;
};
