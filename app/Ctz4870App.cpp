#include "app/Ctz4870App.h"

#include <QApplication>
#include <QWidget>
#include <clocale>
#include <memory>
#include <stdexcept>

#include "app/AppSettings.h"
#include "app/Ctz4870Dlg.h"
#include "app/QuitSignals.h"
#include "platform/hotplug/DeviceMonitor.h"
#include "platform/shell/QtShell.h"
#include "session/DeviceManager.h"

namespace tz4870 {

Ctz4870App::Ctz4870App(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("tz4870"));
    // Qt takes the user's locale for the C library too; the status line and
    // the data files are formatted with printf and must keep the point.
    std::setlocale(LC_NUMERIC, "C");
}

std::string Ctz4870App::AppFolderOf(const std::string& programPath) {
    for (std::size_t i = programPath.size(); i-- > 1;)
        if (programPath[i] == '/') return programPath.substr(0, i);
    return {};
}

int Ctz4870App::InitInstance(const std::string& dataFile, AppSettings settings) {
    // Installed before anything else, so that a signal during start-up waits
    // in the socket and ends the window as soon as its loop runs.
    Ctz4870Dlg* window = nullptr;
    QuitSignals quitSignals([&window] {
        if (window == nullptr) return;
        // A box or dialog open over the window would hold its own loop until
        // answered; close them first so that the window's loop ends too.
        for (int i = 0; i < 16; ++i) {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == window) break;
            modal->close();
        }
        window->OnQuitSignal();
    });

    QtShell shell;
    std::shared_ptr<UsbDriver> driver;
    try {
        driver = DeviceManager::ForEnvironment()->DriverFor("the tz4870 window");
    } catch (const std::invalid_argument& error) {
        shell.ShowMessageBox({ShellOwner{}, "tz4870", std::string("TZ4870_SIMULATE: ") + error.what(),
                              ShellButtons::Ok, ShellIcon::Error});
        return 2;
    }

    Ctz4870Dlg dialog(driver, shell, std::move(settings));
    dialog.SetAppFolder(AppFolderOf(applicationFilePath().toStdString()));
    dialog.SetDeviceMonitor(MakeDeviceMonitor(driver));
    window = &dialog;
    // Once the window is up, so that a box about the file has a window to stand over.
    if (!dataFile.empty())
        QMetaObject::invokeMethod(
            &dialog, [&dialog, dataFile] { dialog.OpenDataFile(dataFile); }, Qt::QueuedConnection);
    dialog.exec();
    window = nullptr;
    return 0;
}

}  // namespace tz4870
