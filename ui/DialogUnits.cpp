/*
 * Measures a font once to get the two base units that turn dialog units into pixels.
 */
#include "ui/DialogUnits.h"

#include <QFontMetrics>

namespace tz4870 {

DialogUnits::DialogUnits(const QFont& font) : baseX(0), baseY(0) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the average of the 52 letters; adding 1 and halving rounds it:
    // 338 gives 13, then 7.
    baseX = (letters / 26 + 1) / 2;
    baseY = metrics.height();
}

}  // namespace tz4870
