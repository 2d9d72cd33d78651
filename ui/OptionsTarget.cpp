/*
 * Passes the options on to the main window; units and sample count go only if they differ, because
 * a new count empties the display.
 */
#include "ui/OptionsTarget.h"

#include "ui/COptionsDlg.h"

namespace tz4870 {

void ApplyOptions(const COptionsDlg& options, OptionsTarget& target) {
    if (options.unitsChoice != target.DisplayUnits()) target.ChangeUnits(options.unitsChoice);
    if (options.sampleCount != target.DisplayCapacity()) target.ChangeSampleCount(options.sampleCount);
    target.SetRmsCount(options.rmsSamples);
    target.SetReadAhead(options.readAhead);
    target.InvalidateAll();
}

}  // namespace tz4870
