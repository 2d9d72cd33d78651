#include "app/NoiseDock.h"

#include <QString>
#include <algorithm>
#include <utility>

#include "app/DisplayTimer.h"
#include "display/DisplayModel.h"
#include "platform/shell/Shell.h"
#include "report/PrintJob.h"
#include "report/PrintTexts.h"
#include "session/CaptureSession.h"
#include "ui/NoiseAnalysisPanel.h"

namespace tz4870 {

NoiseDock::NoiseDock(Shell& shell, QWidget& window, DisplayTimer& timer, const CaptureSession& session,
                     std::string supportAddress, bool& printLandscape)
    : shell(shell),
      window(window),
      timer(timer),
      session(session),
      supportAddress(std::move(supportAddress)),
      printLandscape(printLandscape) {}

bool NoiseDock::IsOpen() const {
    return panel != nullptr && !panel->isHidden();
}

bool NoiseDock::Toggle(QWidget& client) {
    if (panel == nullptr) {
        panel = new NoiseAnalysisPanel(shell, &client);
        panel->hide();
        QObject::connect(panel, &NoiseAnalysisPanel::printRequested, &window, [this] { Print(); });
    }
    const bool open = panel->isHidden();
    panel->setVisible(open);
    return open;
}

int NoiseDock::Layout(int width, int height) {
    if (!IsOpen()) return width;
    const int panelWidth = std::min(NoiseAnalysisPanel::kPreferredWidth, width / 2);
    const int left = width - 10 - panelWidth;
    panel->setGeometry(left, 55, panelWidth, height - 65);
    return left;
}

void NoiseDock::Update(const DisplayModel& model) {
    if (!IsOpen()) return;
    const auto now = NoiseAnalysisPanel::Clock::now();
    if (session.WorkerRunning() && !panel->Due(now)) return;
    const DisplaySnapshot snapshot = session.TimedSnapshot();
    panel->SetSubject(QString::fromStdWString(session.Board().partName).toStdString(), source);
    panel->Analyse(snapshot.samples, snapshot.stamps, model, now);
}

void NoiseDock::Print() {
    DisplayTimer::Pause pause(timer);
    const std::wstring partName = session.Board().partName;
    PrintJob::ForPrinters(shell, ShellOwner{&window}, supportAddress)
        .RunWith(printLandscape, [this, &partName](PrintDocument& document, const PageMetrics& page) {
            if (!document.StartDoc(PrintDocumentName(partName, TodayPrintDate()))) return false;
            if (!document.StartPage()) return false;
            // Half an inch of margin all round, as the main page keeps.
            const int marginX = page.dpiX / 2;
            const int marginY = page.dpiY / 2;
            DeviceContext& dc = document.Surface();
            dc.SetViewportOrigin(DcPoint{marginX, marginY});
            panel->View().Draw(dc, page.width - 2 * marginX, page.height - 2 * marginY, true);
            return document.EndPage();
        });
}

}  // namespace tz4870
