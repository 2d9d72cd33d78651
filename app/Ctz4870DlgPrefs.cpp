/*
 * Moves the preferences between their file and the window. Loading and resetting both end in
 * ApplyPreferences, which fills the dialogs' fields, passes the values through the window's own
 * setters and then brings the status up to date. Saving gathers the same settings back in
 * CurrentPreferences. A setting added to one of the two must be added to the other, or it is lost
 * between runs.
 */
#include "app/Ctz4870Dlg.h"
#include "app/MainControls.h"
#include "app/StatusDisplay.h"
#include "ui/COptionsDlg.h"
#include "ui/LongEdit.h"
#include "ui/LogDlg.h"
#include "prefs/Preferences.h"
#include "prefs/PrefsLocation.h"
#include "prefs/PrefsPersistence.h"

namespace tz4870 {

namespace {

std::int32_t Packed(const Color& color) {
    // The cast keeps the bits, so a colour value of 0xFFFF0000 is held as -65536 and Unpacked
    // turns it back into the same colour.
    return static_cast<std::int32_t>(color.value);
}

Color Unpacked(std::int32_t value) {
    return Color::FromValue(static_cast<std::uint32_t>(value));
}

}  // namespace

// The location is taken afresh each time: the file follows APPDATA as it is
// at the moment the preferences are read or written.
void Ctz4870Dlg::LoadPreferences() {
    // The tz4870:: prefix is needed: inside the class the bare name finds this method instead of
    // the free function.
    ApplyPreferences(tz4870::LoadPreferences(PrefsLocation::ForCurrentUser()));
}

void Ctz4870Dlg::SavePreferences() {
    tz4870::SavePreferences(PrefsLocation::ForCurrentUser(), CurrentPreferences());
}

void Ctz4870Dlg::ResetPreferences() {
    ApplyPreferences(tz4870::ResetPreferences(PrefsLocation::ForCurrentUser()));
}

void Ctz4870Dlg::ApplyPreferences(const Preferences& preferences) {
    // Stays set while the setters below run and is cleared on the last line, so a return added in
    // between would leave it on.
    applyingPreferences = true;
    printLandscape = preferences.printLandscape;
    dataPath = preferences.dataPath;

    logDlg->SetLogSettings(preferences.pointCount, preferences.samplePeriod, preferences.durationMode,
                           preferences.logPath);

    optionsDlg->unitsChoice = preferences.unitsChoice;
    optionsDlg->rmsSamples = preferences.rmsSamples;
    optionsDlg->sampleCount = preferences.sampleCount;
    optionsDlg->readAhead = preferences.readAhead;
    // Reads the dialog's fields, so they must be filled first.
    ApplyOptions();

    backColor = Unpacked(preferences.backColor);
    axesColor = Unpacked(preferences.axesColor);
    plotColor = Unpacked(preferences.plotColor);
    printColor = Unpacked(preferences.printColor);
    controls->SetColors(backColor, axesColor, plotColor, printColor);

    SetFullscale(preferences.fullscale);
    SetPoints(preferences.pointsMode);
    SetShowLinePlot(preferences.showLinePlot);
    SetShowHistogram(preferences.showHistogram);

    if (session.displayWindow.Count() > 0) {
        // A reset with data on display: the histogram takes the samples
        // around their centre, as every status update gives them, not the
        // raw codes, which would all fall outside its bins.
        UpdateStatus();
    } else {
        status->ShowEmpty(session.Snapshot(), Model());
    }
    applyingPreferences = false;
}

Preferences Ctz4870Dlg::CurrentPreferences() const {
    Preferences preferences;
    preferences.unitsChoice = UnitsId(units);
    // The dialog's figure, not the display's present capacity, which loading a data file can
    // change.
    preferences.sampleCount = optionsDlg->sampleCount;
    preferences.rmsSamples = optionsDlg->rmsSamples;
    preferences.backColor = Packed(backColor);
    preferences.axesColor = Packed(axesColor);
    preferences.plotColor = Packed(plotColor);
    preferences.printColor = Packed(printColor);
    preferences.pointCount = logDlg->pointCount;
    preferences.durationMode = logDlg->durationMode;
    preferences.samplePeriod = logDlg->samplePeriod;
    preferences.pointsMode = pointsMode;
    preferences.fullscale = fullscale;
    preferences.printLandscape = printLandscape;
    preferences.showLinePlot = showLinePlot;
    preferences.showHistogram = showHistogram;
    preferences.logPath = logDlg->logPath;
    preferences.dataPath = dataPath;
    preferences.readAhead = optionsDlg->readAhead;
    return preferences;
}

}  // namespace tz4870
