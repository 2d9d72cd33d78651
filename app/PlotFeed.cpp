/*
 * Keeps a running tally of the codes in the display window and feeds it to the histogram, while
 * the line plot gets the samples themselves less an offset. Count must run before the tally is
 * handed over.
 */
#include "app/PlotFeed.h"

#include <algorithm>

#include "acquisition/SampleWindow.h"
#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"

namespace tz4870 {

PlotFeed::PlotFeed(LinePlot& linePlot, HistogramPlot& histogramPlot)
    : linePlot(linePlot), histogramPlot(histogramPlot) {}

void PlotFeed::Show(const DisplaySnapshot& snapshot, std::int32_t lineOffset, std::int32_t centre) {
    Count(snapshot);
    histogramPlot.SetCounts(counts.Codes(), centre);
    linePlot.SetSamples(SubtractDc(snapshot.samples, lineOffset));
}

void PlotFeed::Count(const DisplaySnapshot& snapshot) {
    const std::vector<std::int32_t>& samples = snapshot.samples;
    // With 1000 samples held, countedAdded 5000 and added 5030, fresh is 30 and only the last 30
    // are pushed. After 2000 additions it is capped at 1000, so the whole window is counted again.
    const auto fresh =
        static_cast<std::size_t>(std::min<std::uint64_t>(snapshot.added - countedAdded, samples.size()));
    if (snapshot.capacity != counts.Capacity()) {
        counts.SetCapacity(snapshot.capacity);
    } else if (fresh == samples.size()) {
        counts.Clear();
    }
    for (std::size_t i = samples.size() - fresh; i < samples.size(); ++i) counts.Push(samples[i]);
    countedAdded = snapshot.added;
}

}  // namespace tz4870
