#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>
#include <algorithm>
#include <mutex>

#include "app/CAboutDlg.h"
#include "app/Ctz4870Dlg.h"
#include "app/MainControls.h"
#include "app/MainMenu.h"
#include "app/ManualLocation.h"
#include "app/ProductPage.h"
#include "ui/COptionsDlg.h"
#include "ui/OptionsTarget.h"
#include "platform/shell/Shell.h"
#include "ui/CColorsDlg.h"
#include "ui/NoiseAnalysisPanel.h"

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
    LayoutPlots(client->width(), client->height());
}

void Ctz4870Dlg::SetShowHistogram(bool on) {
    showHistogram = on;
    controls->ShowHistogram(on);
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
    TimerPause pause(*this);
    if (!CColorsDlg::EditColors(shell, this, plotColor, printColor, backColor, axesColor)) return;
    controls->SetColors(backColor, axesColor, plotColor, printColor);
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
        void SetReadAhead(int commands) override {
            window.session.readAhead = std::clamp(commands, 1, DataCapture::kMaxReadAhead);
        }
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
