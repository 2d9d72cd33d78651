#include "app/Ctz4870Dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "acquisition/DataCapture.h"
#include "acquisition/Exceptions.h"
#include "app/CTitle.h"
#include "app/MainMenu.h"
#include "ui/CDoubleEdit.h"
#include "ui/ControlId.h"
#include "ui/LongEdit.h"
#include "platform/hotplug/DeviceMonitor.h"
#include "platform/shell/Shell.h"
#include "ui/PlotPanel.h"

namespace tz4870 {

namespace {

// Buttons that send a menu command send it under the menu item's identifier.
int CommandOfButton(int id) {
    switch (id) {
        case 1033:
            return MenuCommand::kZoomIn;
        case 1034:
            return MenuCommand::kZoomOut;
        case 1035:
            return MenuCommand::kPan;
        case 1043:
            return MenuCommand::kShowLinePlot;
        case 1042:
            return MenuCommand::kShowHistogram;
        case 1036:
            return MenuCommand::kFullscale;
        case 1032:
            return MenuCommand::kColors;
        case 1040:
            return MenuCommand::kOptions;
        case 1041:
            return MenuCommand::kDataLogging;
        default:
            return id;
    }
}

}  // namespace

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
    appIcon = ResourceIcon(128);

    RegisterCommand(1025, [this] { OnCollect(); });
    RegisterCommand(1026, [this] { OnReset(); });
    RegisterCommand(MenuCommand::kExit, [this] { OnExit(); });
    SetUpViewCommands();
    SetUpDataCommands();
    SetUpPrintCommand();
    SetUpNoiseCommands();
    SetUpPreferences();

    CreateControls();
    OnInitDialog();
}

Ctz4870Dlg::~Ctz4870Dlg() {
    if (deviceMonitor) deviceMonitor->Stop();
    // The window may go without having been closed (a test, an exception in
    // the program); a worker must not outlive the state it writes.
    StopTimer();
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

void Ctz4870Dlg::RegisterCommand(int id, std::function<void()> handler) {
    commands[id] = std::move(handler);
}

void Ctz4870Dlg::OnCommand(int id) {
    const auto found = commands.find(CommandOfButton(id));
    if (found != commands.end() && found->second) found->second();
}

QIcon Ctz4870Dlg::ResourceIcon(int id) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(id);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QPushButton* Ctz4870Dlg::CreateIconButton(int id, int left, int icon, bool checkable) {
    auto* button = new QPushButton(client);
    SetControlId(button, id);
    button->setGeometry(left, 32, 22, 22);
    button->setIcon(ResourceIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setCheckable(checkable);
    button->setAutoDefault(false);
    // Icon buttons are not tab stops; they take the focus only when clicked.
    button->setFocusPolicy(Qt::ClickFocus);
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    return button;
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

    title = new CTitle(client);
    title->setGeometry(0, 0, 0, 0);

    colorsButton = CreateIconButton(1032, 10, 196, false);
    fullscaleButton = CreateIconButton(1036, 32, 197, false);
    pointsButton = CreateIconButton(1044, 54, 204, false);
    zoomInButton = CreateIconButton(1033, 76, 193, true);
    zoomOutButton = CreateIconButton(1034, 98, 194, true);
    panButton = CreateIconButton(1035, 120, 195, true);
    optionsButton = CreateIconButton(1040, 142, 199, false);
    logButton = CreateIconButton(1041, 164, 200, false);
    linePlotButton = CreateIconButton(1043, 186, 201, true);
    histogramButton = CreateIconButton(1042, 208, 202, true);
    linePlotButton->setChecked(true);
    histogramButton->setChecked(true);

    collectButton = new QPushButton(QStringLiteral("Collect"), client);
    SetControlId(collectButton, 1025);
    collectButton->setGeometry(235, 32, 65, 22);
    connect(collectButton, &QPushButton::clicked, this, [this] { OnCommand(1025); });
    resetButton = new QPushButton(QStringLiteral("Reset"), client);
    SetControlId(resetButton, 1026);
    resetButton->setGeometry(305, 32, 65, 22);
    connect(resetButton, &QPushButton::clicked, this, [this] { OnCommand(1026); });

    refVoltageLabel = new QLabel(QStringLiteral("Ref. Voltage"), client);
    refVoltageLabel->setObjectName(QStringLiteral("refVoltageLabel"));
    refVoltageLabel->setGeometry(375, 32, 80, 22);
    refVoltageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    refVoltageEdit = new CDoubleEdit(client);
    SetControlId(refVoltageEdit, 1028);
    refVoltageEdit->setGeometry(455, 32, 55, 22);
    // A reference of 0 would make every code worth 0 volts.
    refVoltageEdit->SetRange(0.001, 10.5);
    refVoltageEdit->SetValue(session.Board().DefaultRefVoltage());

    binWidthLabel = new QLabel(QStringLiteral("Bin Width"), client);
    binWidthLabel->setObjectName(QStringLiteral("binWidthLabel"));
    binWidthLabel->setGeometry(515, 32, 65, 22);
    binWidthLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    binWidthEdit = new LongEdit(client);
    SetControlId(binWidthEdit, 1037);
    binWidthEdit->setGeometry(585, 32, 55, 22);
    binWidthEdit->SetDigitsOnly(true);
    binWidthEdit->SetRange(1, 16384);
    binWidthEdit->SetValue(1);
    fixCenterCheck = new QCheckBox(QStringLiteral("Fix Center Bin"), client);
    SetControlId(fixCenterCheck, 1038);
    fixCenterCheck->setGeometry(645, 32, 110, 22);
    centerBinEdit = new LongEdit(client);
    SetControlId(centerBinEdit, 1039);
    centerBinEdit->setGeometry(760, 32, 55, 22);
    centerBinEdit->SetDigitsOnly(true);
    centerBinEdit->SetRange(-16384, 16384);
    centerBinEdit->SetValue(0);
    // The field starts out showing 1 over a value of 0; the first status
    // update writes both, unless the centre is fixed before it.
    centerBinEdit->setText(QStringLiteral("1"));

    linePanel = new PlotPanel(&linePlot, client);
    SetControlId(linePanel, 1029);
    linePanel->setGeometry(0, 0, 0, 0);
    histogramPanel = new PlotPanel(&histogramPlot, client);
    SetControlId(histogramPanel, 1030);
    histogramPanel->setGeometry(0, 0, 0, 0);

    linePlot.xTitle = "Samples";
    linePlot.yTitle = "Volts";
    histogramPlot.xTitle = "ADC Counts";
    histogramPlot.yTitle = "Samples";
    linePlot.dirty = true;
    histogramPlot.dirty = true;

    menu->SetChecked(MenuCommand::kShowLinePlot, true);
    menu->SetChecked(MenuCommand::kShowHistogram, true);

    if (session.HasLink()) ShowBoard(session.Board().DefaultRefVoltage());
    StartTimer();

    // Narrower than the row of controls, the last fields and the status line
    // would be cut off.
    setMinimumSize(kMinimumClientWidth, kMinimumClientHeight + menuBar->sizeHint().height());
    resize(kInitialClientWidth, kInitialClientHeight + menuBar->sizeHint().height());
    client->resize(kInitialClientWidth, kInitialClientHeight);
    LayoutPlots(kInitialClientWidth, kInitialClientHeight);
}

void Ctz4870Dlg::SetToolTip(QWidget* control, const QString& text) {
    control->setToolTip(text);
    // The platform's tooltips pop down after fifteen double-click times, a
    // 16-bit count of milliseconds.
    control->setToolTipDuration((15 * QApplication::doubleClickInterval()) & 0xFFFF);
}

void Ctz4870Dlg::OnInitDialog() {
    setWindowIcon(appIcon);

    SetToolTip(colorsButton, QStringLiteral("Choose colors..."));
    SetToolTip(fullscaleButton,
               fullscale ? QStringLiteral("Set deviation from DC") : QStringLiteral("Set fullscale"));
    SetToolTip(pointsButton, pointsMode ? QStringLiteral("Set lines") : QStringLiteral("Set points"));
    SetToolTip(zoomInButton, QStringLiteral("Zoom in"));
    SetToolTip(zoomOutButton, QStringLiteral("Zoom out"));
    SetToolTip(panButton, QStringLiteral("Pan"));
    SetToolTip(optionsButton, QStringLiteral("Options..."));
    SetToolTip(logButton, QStringLiteral("Data log..."));
    SetToolTip(linePlotButton,
               showLinePlot ? QStringLiteral("Hide line plot") : QStringLiteral("Show line plot"));
    SetToolTip(histogramButton,
               showHistogram ? QStringLiteral("Hide histogram") : QStringLiteral("Show histogram"));
    SetToolTip(collectButton, QStringLiteral("Start collecting"));
    SetToolTip(resetButton, QStringLiteral("Reset plot data"));
    SetToolTip(refVoltageEdit, QStringLiteral("Reference voltage, (change to match setup)"));
    SetToolTip(binWidthEdit, QStringLiteral("Width of histogram bins in ADC counts"));
    SetToolTip(fixCenterCheck, QStringLiteral("Center histogram around the value on right"));
    SetToolTip(centerBinEdit, QStringLiteral("Histogram center bin number"));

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

std::uint32_t Ctz4870Dlg::OnHostIdentify(std::uintptr_t, std::intptr_t) const {
    return settings.hostIdentification;
}

}  // namespace tz4870
