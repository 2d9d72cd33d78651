/*
 * Passes each snapshot to both plots, keeping running code counts between calls so that only new
 * samples are counted.
 */
#include "app/PlotFeed.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "plot/HistogramPlot.h"
#include "plot/LinePlot.h"

namespace tz4870 {

PlotFeed::PlotFeed(LinePlot& linePlot, HistogramPlot& histogramPlot)
    : linePlot(linePlot), histogramPlot(histogramPlot) {}

void PlotFeed::Show(DisplaySnapshot snapshot, std::int32_t lineOffset, std::int32_t centre) {
    // Counting has to come first, as the samples are moved into the line plot below.
    Count(snapshot);
    histogramPlot.SetCounts(counts, centre);
    linePlot.SetSamples(std::move(snapshot.samples), lineOffset);
}

void PlotFeed::Count(const DisplaySnapshot& snapshot) {
    const std::vector<double>& samples = snapshot.samples;
    // With 1000 samples held, a rise of added from 5000 to 5200 counts the last 200; a rise to
    // 7000 is capped at 1000, which clears the counts and starts over.
    const auto fresh =
        static_cast<std::size_t>(std::min<std::uint64_t>(snapshot.added - countedAdded, samples.size()));
    if (snapshot.capacity != counts.Capacity()) {
        counts.SetCapacity(snapshot.capacity);
    } else if (fresh == samples.size()) {
        counts.Clear();
    }
    // Every code is a whole number, from the controller or from a file.
    for (std::size_t i = samples.size() - fresh; i < samples.size(); ++i)
        counts.Push(std::llround(samples[i]));
    countedAdded = snapshot.added;
}

}  // namespace tz4870
