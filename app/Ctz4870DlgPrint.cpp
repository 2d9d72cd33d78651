#include "app/Ctz4870Dlg.h"
#include "app/MainMenu.h"
#include "report/PrintJob.h"
#include "report/PrintReport.h"
#include "ui/CDoubleEdit.h"
#include "ui/LongEdit.h"

namespace tz4870 {

void Ctz4870Dlg::SetUpPrintCommand() {
    RegisterCommand(MenuCommand::kPrint, [this] { OnPrint(); });
}

void Ctz4870Dlg::OnPrint() {
    // The display stays still for the whole command; the worker keeps capturing.
    TimerPause pause(*this);
    PrintJob::ForPrinters(shell, Owner(), settings.supportAddress).Run(printLandscape, [this] {
        PrintReportInput input;
        input.partName = PartName();
        input.units = units;
        input.displayScale = displayScale;
        input.refVoltage = refVoltageEdit->Value();
        input.ReadStatistics(session.displayWindow);
        input.binWidth = binWidthEdit->Value();
        input.centerBin = centerBinEdit->Value();
        input.showLinePlot = showLinePlot;
        input.showHistogram = showHistogram;
        input.linePlot = &linePlot;
        input.histogramPlot = &histogramPlot;
        return input;
    });
}

}  // namespace tz4870
