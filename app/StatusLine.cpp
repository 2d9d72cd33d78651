/*
 * Formats the status text in two parts that are meant to be joined: StatusLine gives the DC value
 * and noise, and StatusDetail gives a continuation that starts with a space or a comma. Both are
 * pure functions of their arguments, and multiply codes by the display scale to get the unit's
 * value.
 */
#include "app/StatusLine.h"

#include <QString>
#include <cmath>
#include <cstdio>

#include "plot/Ticks.h"

namespace tz4870 {

std::wstring StatusLine(DisplayUnits units, std::int32_t dcCode, double displayScale, double rmsNoise) {
    char text[128];
    // With dcCode 2048 and a scale of 0.001 the other branch prints "DC: 2048 (2.048 " and the
    // unit's name; in counts the code already is the value.
    if (units == DisplayUnits::Counts)
        std::snprintf(text, sizeof text, "DC: %d, RMS Noise %g", static_cast<int>(dcCode), rmsNoise);
    else
        std::snprintf(text, sizeof text, "DC: %d (%g %s), RMS Noise %g", static_cast<int>(dcCode),
                      dcCode * displayScale, UnitName(units), rmsNoise);
    // Widening char by char is correct for ASCII. StatusDetail goes through QString instead,
    // because a file name may hold UTF-8.
    const std::string narrow(text);
    return std::wstring(narrow.begin(), narrow.end());
}

std::wstring StatusDetail(DisplayUnits units, double displayScale, double rmsNoise, std::int32_t shown,
                          const std::optional<StatusSource>& source) {
    std::string text;
    // Volts span nine decades between boards and noise levels; one prefix
    // keeps the figure short. PPM stay plain, as the DC value shows them.
    if (units == DisplayUnits::Volts)
        text += " (" + FormatSiValue(rmsNoise * displayScale) + " Volts)";
    else if (units == DisplayUnits::Ppm)
        text += " (" + QString::number(rmsNoise * displayScale, 'g', 6).toStdString() + " PPM)";

    if (!source)
        return QString::fromStdString(text + ", " + std::to_string(shown) + " samples").toStdWString();
    text += ", " + source->fileName + ": ";
    // With 1000 points announced, 600 read and 500 shown, the text is "600 of 1000 points (ended
    // early), the last 500 shown".
    if (source->read < source->announced)
        text += std::to_string(source->read) + " of " + std::to_string(source->announced) +
                " points (ended early)";
    else
        text += std::to_string(source->read) + " points";
    if (shown < source->read) text += ", the last " + std::to_string(shown) + " shown";
    return QString::fromStdString(text).toStdWString();
}

}  // namespace tz4870
