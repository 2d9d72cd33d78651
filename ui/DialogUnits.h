#pragma once

#include <QFont>
#include <QRect>

namespace tz4870 {

// Dialog layouts are given in dialog units: a horizontal unit is a quarter of
// the dialog font's average character width, a vertical unit an eighth of its
// height, so that a layout grows with its font and its texts keep fitting.
class DialogUnits {
  public:
    // The base units of an 8-point dialog font at 96 dots per inch (6 by 13
    // pixels), for sizes that must not depend on the fonts installed.
    static constexpr DialogUnits Standard() { return DialogUnits(6, 13); }

    // Measured as the platform's dialog manager does: the average width of
    // the 52 letters, rounded, and the font's height.
    explicit DialogUnits(const QFont& font);
    constexpr DialogUnits(int baseX, int baseY) : baseX(baseX), baseY(baseY) {}

    constexpr int X(int units) const { return MulDiv(units, baseX, 4); }
    constexpr int Y(int units) const { return MulDiv(units, baseY, 8); }
    // The corners are converted, not the size, so that controls placed edge
    // to edge in dialog units stay edge to edge in pixels.
    QRect Rect(int x, int y, int width, int height) const {
        return QRect(X(x), Y(y), X(x + width) - X(x), Y(y + height) - Y(y));
    }

    int BaseX() const { return baseX; }
    int BaseY() const { return baseY; }

  private:
    // Rounds half away from zero, as the platform's multiply-divide does.
    static constexpr int MulDiv(int number, int numerator, int denominator) {
        const long long product = static_cast<long long>(number) * numerator;
        const long long half = denominator / 2;
        return static_cast<int>(product >= 0 ? (product + half) / denominator
                                             : (product - half) / denominator);
    }

    int baseX;
    int baseY;
};

}  // namespace tz4870
