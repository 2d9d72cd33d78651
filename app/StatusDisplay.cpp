/*
 * Turns each snapshot into the title's status text, the two plots and updates of the analysis
 * docks. Show and ShowEmpty both take the bin width from Own, match the plots' span to the
 * window's capacity and pass the samples to plotFeed before repainting. The docks are updated
 * last, and only while docksFollow is set. The source and log rate set beforehand are read at the
 * next Show.
 */
#include "app/StatusDisplay.h"

#include <QCheckBox>
#include <QString>
#include <optional>
#include <utility>

#include "app/AnalysisDock.h"
#include "app/CTitle.h"
#include "app/MainControls.h"
#include "app/StatusLine.h"
#include "datafiles/DataFileReader.h"
#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"
#include "ui/CDoubleEdit.h"
#include "ui/LongEdit.h"

namespace tz4870 {

BoardSettings StatusDisplay::Own() const {
    if (held) return *held;
    return {controls.refVoltage->Value(), controls.binWidth->Value()};
}

void StatusDisplay::SetScale(const DisplayModel& model) {
    linePlot.yTitle = model.UnitName();
    linePlot.volts = model.InVolts();
    linePlot.scale = model.Scale();
    linePlot.dirty = true;
}

void StatusDisplay::SetSource(std::optional<StatusSource> file) {
    for (AnalysisDock* dock : docks) dock->SetSource(file ? file->fileName : "live");
    // For a.txt with both messages present this becomes "a.txt: first; second"; with neither, or
    // for the live view, it stays empty.
    std::string notice;
    if (file) {
        for (const std::string& told :
             {NotNumbersMessage(file->notNumbers), OutOfRangeMessage(file->outOfRange, file->limits)}) {
            if (!told.empty()) notice += (notice.empty() ? file->fileName + ": " : "; ") + told;
        }
    }
    controls.SetNotice(QString::fromStdString(notice).toStdWString());
    // Moved last, because the dock names and the notice above still read file.
    source = std::move(file);
    logRate.clear();
}

void StatusDisplay::SetWindowLength(std::int32_t sampleCount) {
    linePlot.windowLength = sampleCount;
    histogramPlot.windowLength = sampleCount;
    linePlot.dirty = true;
    histogramPlot.dirty = true;
}

// Load Data grows the display window to the file's codes, and a later
// Collect fills the grown window: the trace spans whatever it holds, so that
// the newest samples are never beyond the right edge.
void StatusDisplay::SpanWindow(std::int32_t capacity) {
    // A capacity of 0 keeps the present span, and an unchanged one does not mark the plots dirty
    // again.
    if (capacity > 0 && capacity != linePlot.windowLength) SetWindowLength(capacity);
}

void StatusDisplay::Show(DisplaySnapshot snapshot, const DisplayModel& model, bool fullscale) {
    const std::int32_t dc = DisplayModel::DcCode(snapshot.mean);
    controls.title->SetStatusText(
        StatusLine(model.units, dc, model.Scale(), snapshot.rmsNoise),
        StatusDetail(model.units, model.Scale(), snapshot.rmsNoise, snapshot.count, source) +
            (logRate.empty() ? std::wstring() : L"; " + std::wstring(logRate.begin(), logRate.end())),
        source ? QString::fromStdString(source->fileName).toStdWString() : std::wstring());
    SpanWindow(snapshot.capacity);

    std::optional<std::int32_t> fixedCentre;
    if (controls.fixCenter->isChecked()) fixedCentre = controls.centerBin->Value();
    const std::int32_t centre = DisplayModel::HistogramCentre(dc, fixedCentre);
    // While the centre is not fixed the field shows the DC code, say 120; a fixed centre is left
    // as the user entered it.
    if (!fixedCentre) controls.centerBin->SetValue(dc);
    // Read through Own, since the field itself may be showing another board's bin width.
    histogramPlot.binWidth = Own().binWidth;
    plotFeed.Show(std::move(snapshot), fullscale ? 0 : dc, centre);

    // Only the title and the plots change; the other controls need no paint.
    controls.title->update();
    controls.RepaintPlots();
    if (docksFollow) {
        for (AnalysisDock* dock : docks) dock->Update(model);
    }
}

void StatusDisplay::ShowEmpty(DisplaySnapshot snapshot, const DisplayModel& model) {
    histogramPlot.binWidth = Own().binWidth;
    SpanWindow(snapshot.capacity);
    // With no DC code worked out here, nothing is subtracted and the histogram is centred on 0.
    plotFeed.Show(std::move(snapshot), 0, 0);
    controls.RepaintPlots();
    if (docksFollow) {
        for (AnalysisDock* dock : docks) dock->Update(model);
    }
}

PrintReportInput StatusDisplay::PrintInput() {
    PrintReportInput input;
    const BoardSettings own = Own();
    // Dereferenced without a test, so settings given to Hold must carry a reference voltage.
    input.refVoltage = *own.refVoltage;
    input.binWidth = own.binWidth;
    input.centerBin = controls.centerBin->Value();
    input.linePlot = &linePlot;
    input.histogramPlot = &histogramPlot;
    return input;
}

}  // namespace tz4870
