/*
 * Passes the dialog's choices to a target: units and sample count only where they differ, the RMS
 * count and invalidation always.
 */
#include "controls/OptionsTarget.h"

#include "controls/COptionsDlg.h"

void ApplyOptions(const COptionsDlg& options, OptionsTarget& target) {
    if (options.unitsChoice != target.DisplayUnits()) target.ChangeUnits(options.unitsChoice);
    if (options.sampleCount != target.DisplayCapacity()) target.ChangeSampleCount(options.sampleCount);
    target.SetRmsCount(options.rmsSamples);
    target.InvalidateAll();
}
