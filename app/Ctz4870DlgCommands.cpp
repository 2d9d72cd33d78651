#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QUrl>
#include <mutex>

#include "app/CAboutDlg.h"
#include "app/CTitle.h"
#include "app/Ctz4870Dlg.h"
#include "app/MainMenu.h"
#include "app/ManualLocation.h"
#include "app/ProductPage.h"
#include "ui/COptionsDlg.h"
#include "ui/OptionsTarget.h"
#include "platform/shell/Shell.h"
#include "ui/CColorsDlg.h"
#include "ui/NoiseAnalysisPanel.h"
#include "ui/PlotPanel.h"

namespace tz4870 {

namespace {

// The points button has no menu item of its own.
constexpr int kPointsButton = 1044;

}  // namespace

void Ctz4870Dlg::SetUpViewCommands() {
    using namespace MenuCommand;
    optionsDlg = new COptionsDlg(this);
    for (int mode : {kZoomIn, kZoomOut, kPan}) RegisterCommand(mode, [this, mode] { OnMouseMode(mode); });
    RegisterCommand(kResetZoomPan, [this] { OnResetZoomPan(); });
    RegisterCommand(kShowLinePlot, [this] { SetShowLinePlot(!showLinePlot); });
    RegisterCommand(kShowHistogram, [this] { SetShowHistogram(!showHistogram); });
    RegisterCommand(kFullscale, [this] { SetFullscale(!fullscale); });
    RegisterCommand(kPointsButton, [this] { SetPoints(!pointsMode); });
    RegisterCommand(kColors, [this] { OnColors(); });
    RegisterCommand(kOptions, [this] { OnOptions(); });
    RegisterCommand(kHelpContents, [this] { OnHelpContents(); });
    RegisterCommand(kProductPage, [this] { OnProductPage(); });
    RegisterCommand(kAbout, [this] { OnAbout(); });
}

void Ctz4870Dlg::OnMouseMode(int command) {
    using namespace MenuCommand;
    zoomInMode = command == kZoomIn && !zoomInMode;
    zoomOutMode = command == kZoomOut && !zoomOutMode;
    panMode = command == kPan && !panMode;

    menu->SetChecked(kZoomIn, zoomInMode);
    menu->SetChecked(kZoomOut, zoomOutMode);
    menu->SetChecked(kPan, panMode);
    zoomInButton->setChecked(zoomInMode);
    zoomOutButton->setChecked(zoomOutMode);
    panButton->setChecked(panMode);
    linePanel->SetMouseMode(zoomInMode, zoomOutMode, panMode);
    histogramPanel->SetMouseMode(zoomInMode, zoomOutMode, panMode);
}

void Ctz4870Dlg::OnResetZoomPan() {
    linePlot.ResetView();
    linePanel->update();
    histogramPlot.ResetView();
    histogramPanel->update();
}

void Ctz4870Dlg::SetShowLinePlot(bool on) {
    showLinePlot = on;
    menu->SetChecked(MenuCommand::kShowLinePlot, on);
    SetToolTip(linePlotButton, on ? QStringLiteral("Hide line plot") : QStringLiteral("Show line plot"));
    linePlotButton->setChecked(on);
    linePanel->setVisible(on);
    LayoutPlots(client->width(), client->height());
}

void Ctz4870Dlg::SetShowHistogram(bool on) {
    showHistogram = on;
    menu->SetChecked(MenuCommand::kShowHistogram, on);
    SetToolTip(histogramButton, on ? QStringLiteral("Hide histogram") : QStringLiteral("Show histogram"));
    histogramButton->setChecked(on);
    histogramPanel->setVisible(on);
    LayoutPlots(client->width(), client->height());
}

void Ctz4870Dlg::SetFullscale(bool on) {
    fullscale = on;
    menu->SetChecked(MenuCommand::kFullscale, on);
    // The icon shows what the next press does.
    fullscaleButton->setIcon(ResourceIcon(on ? 198 : 197));
    SetToolTip(fullscaleButton,
               on ? QStringLiteral("Set deviation from DC") : QStringLiteral("Set fullscale"));
    linePlot.fullscale = on;
    RefreshWhilePaused();
}

void Ctz4870Dlg::SetPoints(bool on) {
    pointsMode = on;
    pointsButton->setIcon(ResourceIcon(on ? 205 : 204));
    SetToolTip(pointsButton, on ? QStringLiteral("Set lines") : QStringLiteral("Set points"));
    linePlot.drawPoints = pointsMode;
    linePlot.dirty = true;
    client->update();
    RefreshWhilePaused();
}

void Ctz4870Dlg::OnColors() {
    TimerPause pause(*this);
    if (!CColorsDlg::EditColors(shell, this, plotColor, printColor, backColor, axesColor)) return;
    linePanel->SetColors(backColor, axesColor, plotColor, printColor);
    histogramPanel->SetColors(backColor, axesColor, plotColor, printColor);
}

void Ctz4870Dlg::OnOptions() {
    TimerPause pause(*this);
    // Cancel leaves the dialog's settings as they were; applying them anyway
    // puts back a display size that Load Data has changed.
    shell.RunModal("COptionsDlg", [this] {
        return optionsDlg->exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
    });
    ApplyOptions();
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
            window.linePlot.yTitle = UnitName(window.units);
            window.linePlot.dirty = true;
            window.UpdateScale();
            window.RefreshWhilePaused();
        }
        std::int32_t DisplayCapacity() override {
            std::lock_guard lock(captureMutex);
            return window.session.displayWindow.Capacity();
        }
        void ChangeSampleCount(std::int32_t sampleCount) override {
            window.linePlot.windowLength = sampleCount;
            window.histogramPlot.windowLength = sampleCount;
            window.linePlot.dirty = true;
            window.histogramPlot.dirty = true;
            {
                std::lock_guard lock(captureMutex);
                window.session.displayWindow.SetCapacity(sampleCount);
            }
            window.OnReset();
        }
        void SetRmsCount(std::int32_t rmsSamples) override {
            {
                std::lock_guard lock(captureMutex);
                window.session.displayWindow.SetRmsCount(rmsSamples);
            }
            window.RefreshWhilePaused();
        }
        void InvalidateAll() override {
            window.update();
            window.linePanel->update();
            window.histogramPanel->update();
        }

      private:
        Ctz4870Dlg& window;
    };
    WindowTarget target(*this);
    tz4870::ApplyOptions(*optionsDlg, target);
}

std::unique_ptr<QMenu> Ctz4870Dlg::BuildContextMenu() {
    using namespace MenuCommand;
    auto popup = menu->BuildPopup(MainMenu::kViewPopup, this);
    const std::pair<int, bool> marks[] = {{kShowHistogram, showHistogram},
                                          {kShowLinePlot, showLinePlot},
                                          {kZoomIn, zoomInMode},
                                          {kZoomOut, zoomOutMode},
                                          {kPan, panMode},
                                          {kFullscale, fullscale},
                                          {kNoiseAnalysis, noisePanel != nullptr && !noisePanel->isHidden()}};
    for (QAction* action : popup->actions()) {
        for (const auto& [id, checked] : marks) {
            if (action->data().toInt() == id) action->setChecked(checked);
        }
    }
    return popup;
}

void Ctz4870Dlg::contextMenuEvent(QContextMenuEvent* event) {
    // The panels pass their right-clicks up to here, so the plots and the
    // empty parts of the window share this menu.
    const std::unique_ptr<QMenu> popup = BuildContextMenu();
    popup->exec(event->globalPos());
    event->accept();
}

void Ctz4870Dlg::OnHelpContents() {
    const auto manual = ManualLocation::Find(
        appFolder, [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); });
    if (!manual) {
        std::string text = "The manual was not found. It is looked for at:";
        for (const std::string& candidate : ManualLocation::Candidates(appFolder)) text += "\n" + candidate;
        shell.ShowMessageBox({Owner(), "Help", text, ShellButtons::Ok, ShellIcon::Warning});
        return;
    }
    const QString absolute = QFileInfo(QString::fromStdString(*manual)).absoluteFilePath();
    OpenInBrowser(QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded).toStdString(), "Help");
}

void Ctz4870Dlg::OnProductPage() {
    const std::string part = QString::fromStdWString(PartName()).toStdString();
    OpenInBrowser(ProductPage::Url(settings.productSearchAddress, part), "View Product Page");
}

void Ctz4870Dlg::OpenInBrowser(const std::string& url, const char* caption) {
    if (shell.OpenUrl(url)) return;
    shell.ShowMessageBox({Owner(), caption, "No program could be found to open\n" + url, ShellButtons::Ok,
                          ShellIcon::Warning});
}

void Ctz4870Dlg::OnAbout() {
    TimerPause pause(*this);
    shell.RunModal("CAboutDlg", [this] {
        CAboutDlg about(this);
        return about.exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
    });
}

}  // namespace tz4870
