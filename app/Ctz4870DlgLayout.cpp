/*
 * Fits the plots and the noise panel to the client area whenever it is resized, placing the panel
 * first and giving the plots the width it leaves.
 */
#include <QEvent>
#include <QResizeEvent>

#include "app/Ctz4870Dlg.h"
#include "app/MainControls.h"

namespace tz4870 {

void Ctz4870Dlg::LayoutPlots(int width, int height) {
    controls->Layout(width, height, LayoutNoisePanel(width, height), showLinePlot, showHistogram);
}

bool Ctz4870Dlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        LayoutPlots(size.width(), size.height());
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tz4870
