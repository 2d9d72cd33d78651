/*
 * Prints the main report from what the window shows, handing PrintJob a callback that collects the
 * input.
 */
#include "app/Ctz4870Dlg.h"
#include "app/MainControls.h"
#include "report/PrintJob.h"
#include "report/PrintReport.h"
#include "ui/CDoubleEdit.h"
#include "ui/LongEdit.h"

namespace tz4870 {

void Ctz4870Dlg::OnPrint() {
    // The display stays still for the whole command; the worker keeps capturing.
    TimerPause pause(*this);
    PrintJob::ForPrinters(shell, Owner(), settings.supportAddress).Run(printLandscape, [this] {
        PrintReportInput input;
        input.partName = PartName();
        input.units = units;
        input.displayScale = displayScale;
        input.refVoltage = controls->refVoltage->Value();
        // Takes the statistics from the live display window, which the worker may still be
        // filling.
        input.ReadStatistics(session.displayWindow);
        input.binWidth = controls->binWidth->Value();
        input.centerBin = controls->centerBin->Value();
        input.showLinePlot = showLinePlot;
        input.showHistogram = showHistogram;
        // Only the addresses are handed over, so both plots must stay alive while the report uses
        // them.
        input.linePlot = &linePlot;
        input.histogramPlot = &histogramPlot;
        return input;
    });
}

}  // namespace tz4870
