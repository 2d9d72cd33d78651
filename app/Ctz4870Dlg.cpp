#include "app/Ctz4870Dlg.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QMenuBar>
#include <QVBoxLayout>
#include <utility>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "app/MainControls.h"
#include "app/MainMenu.h"
#include "app/StatusDisplay.h"
#include "ui/CDoubleEdit.h"
#include "ui/COptionsDlg.h"
#include "ui/LogDlg.h"
#include "platform/hotplug/DeviceMonitor.h"
#include "platform/shell/Shell.h"

namespace tz4870 {

Ctz4870Dlg::Ctz4870Dlg(std::shared_ptr<UsbDriver> usb, Shell& shell, AppSettings settings)
    : QDialog(nullptr), shell(shell), settings(std::move(settings)), session(std::move(usb), *this) {
    setWindowTitle(QString::fromUtf8(kNoDeviceCaption));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    try {
        session.OpenLink(false);
    } catch (const HardwareException&) {
    }
    appIcon = MainControls::ResourceIcon(128);

    using namespace MenuCommand;
    commands = {{MainControlId::kCollect, [this] { OnCollect(); }},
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
                {kHelpContents, [this] { help.OnHelpContents(appFolder); }},
                {kProductPage, [this] { help.OnProductPage(QString::fromStdWString(PartName()).toStdString()); }},
                {kAbout,
                 [this] {
                     TimerPause pause(timer);
                     help.OnAbout();
                 }},
                {kSaveData, [this] { OnSaveData(); }},
                {kLoadData, [this] { OnLoadData(); }},
                {kDataLogging, [this] { OnDataLogging(); }},
                {kPrint, [this] { OnPrint(); }},
                {kNoiseAnalysis, [this] { OnNoiseAnalysis(); }},
                {kExportCsv, [this] { OnExportCsv(); }},
                {kResetPreferences, [this] { ResetPreferences(); }}};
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
    session.StopWorker(std::chrono::milliseconds(1), true);
    session.ReleaseLink();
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
    controls->Layout(width, height, noiseDock.Layout(width, height), showLinePlot, showHistogram);
}

bool Ctz4870Dlg::eventFilter(QObject* watched, QEvent* event) {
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
    status = std::make_unique<StatusDisplay>(*controls, linePlot, histogramPlot, noiseDock);
    controls->refVoltage->SetValue(session.Board().DefaultRefVoltage());
    linePlot.xTitle = "Samples";
    linePlot.yTitle = "Volts";
    histogramPlot.xTitle = "ADC Counts";
    histogramPlot.yTitle = "Samples";
    linePlot.dirty = true;
    histogramPlot.dirty = true;

    controls->ShowLinePlot(true);
    controls->ShowHistogram(true);

    if (session.HasLink()) ShowBoard(session.Board().DefaultRefVoltage());
    timer.Start();

    // Narrower than the row of controls, the last fields and the status line
    // would be cut off.
    setMinimumSize(MainControls::kMinimumClientWidth, MainControls::kMinimumClientHeight + menuBar->sizeHint().height());
    resize(MainControls::kInitialClientWidth, MainControls::kInitialClientHeight + menuBar->sizeHint().height());
    client->resize(MainControls::kInitialClientWidth, MainControls::kInitialClientHeight);
    LayoutPlots(MainControls::kInitialClientWidth, MainControls::kInitialClientHeight);
}

void Ctz4870Dlg::OnInitDialog() {
    setWindowIcon(appIcon);
    LoadPreferences();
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

void Ctz4870Dlg::closeEvent(QCloseEvent* event) {
    Shutdown();
    QDialog::closeEvent(event);
}

void Ctz4870Dlg::done(int result) {
    Shutdown();
    QDialog::done(result);
}

}  // namespace tz4870
