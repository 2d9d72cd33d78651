/*
 * Ties one analysis panel to the capture session, from its tab to its printed page. Toggle makes
 * the panel on first use and opens or closes it in the area. Update passes through the panel's
 * pacing to Analyse, which takes a snapshot and hands it to Feed; a changed choice goes to Analyse
 * directly.
 */
#include "app/AnalysisDock.h"

#include <QString>
#include <QTabWidget>
#include <utility>

#include "app/AnalysisArea.h"
#include "app/DisplayTimer.h"
#include "platform/draw/DeviceContext.h"
#include "platform/shell/Shell.h"
#include "report/PrintJob.h"
#include "report/PrintTexts.h"
#include "session/CaptureSession.h"

namespace tz4870 {

AnalysisDock::AnalysisDock(Shell& shell, QWidget& window, DisplayTimer& timer, const CaptureSession& session,
                           std::string supportAddress, bool& printLandscape)
    : shell(shell),
      window(window),
      timer(timer),
      session(&session),
      supportAddress(std::move(supportAddress)),
      printLandscape(printLandscape) {}

bool AnalysisDock::Toggle(AnalysisArea& area, const QString& title) {
    // Connected only when the panel is made: doing it at every opening would print once per
    // earlier opening.
    if (panel == nullptr) {
        panel = Create(shell, *area.Tabs());
        panel->hide();
        QObject::connect(panel, &AnalysisPanel::printRequested, &window, [this] { Print(); });
        QObject::connect(panel, &AnalysisPanel::choicesChanged, &window, [this] {
            if (IsOpen()) Analyse(model);
        });
    }
    open = !open;
    if (open) {
        area.Open(panel, title, PanelMinimumHeight());
    } else {
        area.Close(panel);
    }
    return open;
}

void AnalysisDock::Update(const DisplayModel& shown) {
    // Kept even while closed, since a changed choice analyses again with the last model.
    model = shown;
    if (!IsOpen()) return;
    // The panel's pacing counts only while the worker runs; once it has stopped, every update is
    // analysed, so the final codes are not skipped.
    if (session->WorkerRunning() && !panel->Due(panel->Now())) return;
    Analyse(shown);
}

void AnalysisDock::Analyse(const DisplayModel& shown) {
    const DisplaySnapshot snapshot = session->TimedSnapshot();
    panel->SetSubject(QString::fromStdWString(session->Board().partName).toStdString(), source);
    Feed(snapshot, shown, panel->Now());
}

std::vector<std::int32_t> AnalysisDock::CodesOf(const DisplaySnapshot& snapshot) {
    return std::vector<std::int32_t>(snapshot.samples.begin(), snapshot.samples.end());
}

void AnalysisDock::Print() {
    // Held until the function returns, so it spans the whole RunWith call.
    DisplayTimer::Pause pause(timer);
    const std::wstring partName = session->Board().partName;
    PrintJob::ForPrinters(shell, ShellOwner{&window}, supportAddress)
        .RunWith(printLandscape, [this, &partName](PrintDocument& document, const PageMetrics& page) {
            if (!document.StartDoc(PrintDocumentName(partName, TodayPrintDate()))) return false;
            if (!document.StartPage()) return false;
            // Half an inch of margin all round, as the main page keeps.
            const int marginX = page.dpiX / 2;
            // At 600 dpi this is 300 dots a side, so the picture is 600 dots less than the page
            // each way.
            const int marginY = page.dpiY / 2;
            DeviceContext& dc = document.Surface();
            // The picture is given only its size, so the origin moves it inside the margins.
            dc.SetViewportOrigin(DcPoint{marginX, marginY});
            panel->DrawPicture(dc, page.width - 2 * marginX, page.height - 2 * marginY, true);
            return document.EndPage();
        });
}

}  // namespace tz4870
