/*
 * Opens and closes the noise panel beside the plots, feeds it samples, prints its page and exports
 * the samples as CSV. The panel is created on first use, so layout and update treat a missing
 * panel like a hidden one. Analysis and export both work on a timed snapshot from the session,
 * which carries the samples with their stamps.
 */
#include <QString>
#include <algorithm>
#include <fstream>

#include "analysis/SamplesCsv.h"
#include "app/Ctz4870Dlg.h"
#include "app/MainControls.h"
#include "app/MainMenu.h"
#include "platform/files/Files.h"
#include "platform/shell/Shell.h"
#include "report/PrintJob.h"
#include "report/PrintTexts.h"
#include "ui/CDoubleEdit.h"
#include "ui/NoiseAnalysisPanel.h"

namespace tz4870 {

void Ctz4870Dlg::OnNoiseAnalysis() {
    if (noisePanel == nullptr) {
        noisePanel = new NoiseAnalysisPanel(shell, client);
        // Hidden at once so that the toggle below finds it closed and the first call opens it.
        noisePanel->hide();
        connect(noisePanel, &NoiseAnalysisPanel::printRequested, this, [this] { OnPrintNoiseAnalysis(); });
    }
    const bool open = noisePanel->isHidden();
    // Comes before the resize, so that a layout set off by it already reserves room for the panel.
    noisePanel->setVisible(open);
    menu->SetChecked(MenuCommand::kNoiseAnalysis, open);
    // The plots keep their width: the window grows by the panel and gives
    // the room back when it closes, unless the user has it filling the screen.
    if (!isMaximized() && !isFullScreen()) {
        resize(width() + (open ? 1 : -1) * NoiseAnalysisPanel::kPreferredWidth, height());
    }
    LayoutPlots(client->width(), client->height());
    UpdateNoisePanel();
}

int Ctz4870Dlg::LayoutNoisePanel(int width, int height) {
    if (noisePanel == nullptr || noisePanel->isHidden()) return width;
    // Half the client is the most the panel may take. At a width of 600 that is 300; if the
    // preferred width is no smaller, left becomes 600 - 10 - 300 = 290, which is also the width
    // returned for the plots.
    const int panelWidth = std::min(NoiseAnalysisPanel::kPreferredWidth, width / 2);
    const int left = width - 10 - panelWidth;
    noisePanel->setGeometry(left, 55, panelWidth, height - 65);
    return left;
}

void Ctz4870Dlg::UpdateNoisePanel() {
    if (noisePanel == nullptr || noisePanel->isHidden()) return;
    const auto now = NoiseAnalysisPanel::Clock::now();
    // Due holds back repeated analysis only while the worker runs; otherwise each call analyses
    // afresh.
    if (session.workerRunning && !noisePanel->Due(now)) return;
    const BoardInfo& board = session.Board();
    const DisplayModel model{units, controls->refVoltage->Value(), board.resolutionBits, board.spanFactor};
    const DisplaySnapshot snapshot = session.TimedSnapshot();
    noisePanel->Analyse(snapshot.samples, snapshot.stamps, model, now);
}

void Ctz4870Dlg::OnPrintNoiseAnalysis() {
    TimerPause pause(*this);
    PrintJob::ForPrinters(shell, Owner(), settings.supportAddress)
        .RunWith(printLandscape, [this](PrintDocument& document, const PageMetrics& page) {
            if (!document.StartDoc(PrintDocumentName(PartName(), TodayPrintDate()))) return false;
            if (!document.StartPage()) return false;
            // Half an inch of margin all round, as the main page keeps.
            const int marginX = page.dpiX / 2;
            const int marginY = page.dpiY / 2;
            DeviceContext& dc = document.Surface();
            // Drawing at 0,0 now lands inside the margins: at 600 dpi they are 300 units, and a
            // page 4800 wide leaves 4200 to draw in.
            dc.SetViewportOrigin(DcPoint{marginX, marginY});
            noisePanel->View().Draw(dc, page.width - 2 * marginX, page.height - 2 * marginY, true);
            return document.EndPage();
        });
}

void Ctz4870Dlg::OnExportCsv() {
    TimerPause pause(*this);
    FileDialogRequest request;
    request.owner = Owner();
    request.defaultExtension = "csv";
    request.initialName = "samples.csv";
    request.initialFolder = Files::NativePath(dataPath).parent_path().string();
    request.filter = "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*||";
    request.confirmOverwrite = true;
    const auto chosen = shell.SaveFileDialog(request);
    if (!chosen) return;

    UpdateScale();
    const DisplaySnapshot snapshot = session.TimedSnapshot();
    std::ofstream csv(Files::NativePath(QString::fromStdString(*chosen).toStdWString()),
                      std::ios::binary | std::ios::trunc);
    WriteSamplesCsv(csv, snapshot.samples, snapshot.stamps, displayScale, UnitOption(units));
    // Closing flushes what is still buffered, so the test below also catches a write that fails
    // this late.
    csv.close();
    if (!csv) ShowError("Export CSV", "The samples could not be written to " + *chosen + ".");
}

}  // namespace tz4870
