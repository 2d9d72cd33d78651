#include <QEvent>
#include <QResizeEvent>
#include <algorithm>

#include "app/CTitle.h"
#include "app/Ctz4870Dlg.h"
#include "ui/PlotPanel.h"

namespace tz4870 {

void Ctz4870Dlg::LayoutPlots(int width, int height) {
    title->setGeometry(10, 0, width - 20, 55);
    title->update();
    width = LayoutNoisePanel(width, height);

    const int plotHeight = height - 65;
    if (showLinePlot && showHistogram) {
        const int half = width / 2;
        // At narrow widths the line plot keeps 205 pixels and the histogram
        // starts at 225, even if it then reaches beyond the client area.
        histogramPanel->setGeometry(std::max(half + 5, 225), 55, half - 15, plotHeight);
        linePanel->setGeometry(10, 55, std::max(half - 15, 205), plotHeight);
    } else if (showLinePlot) {
        linePanel->setGeometry(10, 55, width - 20, plotHeight);
    } else if (showHistogram) {
        histogramPanel->setGeometry(10, 55, width - 20, plotHeight);
    }
    client->update();
}

bool Ctz4870Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        LayoutPlots(size.width(), size.height());
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tz4870
