#pragma once

#include <cstdint>
#include <map>

#include "plot/HistogramBinning.h"
#include "plot/Plot.h"

namespace tz4870 {

// How the samples spread around a centre code: one bar per bin, the centre
// bin at x = 0. When the plot area is too narrow for every bin, the middle
// ones are drawn and the samples of the bins left out are counted in red at
// each side.
class HistogramPlot final : public Plot {
  public:
    // In ADC codes; set before every SetData. A whole number of at least 1 in
    // practice.
    double binWidth = 1.0;
    // Samples in the bins dropped by the last DrawAxes, per side.
    std::int32_t countBelow = 0;
    std::int32_t countAbove = 0;

    // Samples are whole numbers: codes minus a whole centre code.
    void SetData(const std::vector<double>& samples) override;
    // The same for the samples code - centre of codes counted by value (each
    // code with the number of samples that hold it): what SetData of those
    // samples sets, without a copy of the window and at a cost that grows
    // with the distinct codes, not with the samples.
    void SetCounts(const std::map<std::int32_t, std::int32_t>& codes, std::int64_t centre);
    // Keeps the middle bins that fit at 4 pixels each and sets the x range.
    // The dropped bins stay dropped until the next SetData; a second draw
    // finds nothing more to drop and shows no counts.
    void DrawAxes(DeviceContext& dc, bool printing) override;
    void DrawData(DeviceContext& dc, bool printing) override;

    // More bins than a surface 65536 pixels wide can show; SetData keeps only
    // this many middle bins, so a wide spread of codes costs no more than the
    // picture needs. The samples beyond are counted as dropped by the next
    // DrawAxes, exactly as if it had dropped their bins itself.
    static constexpr std::size_t kKeptBins = 16385;

  protected:
    // The dropping of bins, the counts and the x range.
    void PrepareAxes() override;
    void DrawPreparedAxes(DeviceContext& dc, bool printing) override;

  private:
    void SetEmpty();
    void SetBins(HistogramBins bins);
    void DrawBars(DeviceContext& dc, const std::vector<double>& xs, bool hatched, const Color& color,
                  const std::vector<double>& ys);

    std::int32_t pendingBelow = 0;
    std::int32_t pendingAbove = 0;
};

}  // namespace tz4870
