#pragma once

#include <cstdint>

namespace tz4870 {

class COptionsDlg;

// What applying the Options needs from the main window. Each operation is a
// whole step of the main window's own (relabelling, rescaling, resetting),
// so that ApplyOptions decides only which steps run and in which order.
class OptionsTarget {
  public:
    virtual ~OptionsTarget() = default;

    // The identifier of the display units now in use (see UnitsId).
    virtual std::int32_t DisplayUnits() const = 0;
    // Takes the units over: the line plot's value-axis label and redraw, and
    // the factor from codes to the units.
    virtual void ChangeUnits(std::int32_t unitsChoice) = 0;

    // Capacity of the display window, read under the capture mutex.
    virtual std::int32_t DisplayCapacity() = 0;
    // Both plots get the new number of points and are redrawn; the display
    // window is given the capacity (which empties it) and the view is reset.
    virtual void ChangeSampleCount(std::int32_t sampleCount) = 0;

    // The RMS count of the display window, set under the capture mutex.
    virtual void SetRmsCount(std::int32_t rmsSamples) = 0;

    // Sample commands the next collection keeps on their way. Cheap and
    // never clears the display, so it runs every time.
    virtual void SetReadAhead(int commands) = 0;

    // Repaints the whole window, background included.
    virtual void InvalidateAll() = 0;
};

// Runs after every Options command, confirmed or not, and after the
// preferences are loaded: a cancelled dialog still puts back a capacity that
// Load Data has changed.
void ApplyOptions(const COptionsDlg& options, OptionsTarget& target);

}  // namespace tz4870
