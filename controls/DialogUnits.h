#pragma once

#include <QRect>

// Dialog layouts are given in dialog units: a horizontal unit is a quarter of
// the dialog font's average character width, a vertical unit an eighth of its
// height. The base units are fixed at those of an 8-point dialog font at 96
// dots per inch (6 by 13 pixels) instead of being measured, so that every
// window lays out alike whatever fonts the machine has.
namespace dlu {

constexpr int kBaseX = 6;
constexpr int kBaseY = 13;

// Rounds half away from zero, as the platform's multiply-divide does.
constexpr int MulDiv(int number, int numerator, int denominator) {
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

constexpr int ToPixelsX(int units) {
    return MulDiv(units, kBaseX, 4);
}
constexpr int ToPixelsY(int units) {
    return MulDiv(units, kBaseY, 8);
}

// The corners are converted, not the size, so that controls placed edge to
// edge in dialog units stay edge to edge in pixels.
inline QRect ToPixels(int x, int y, int width, int height) {
    const int left = ToPixelsX(x);
    const int top = ToPixelsY(y);
    return QRect(left, top, ToPixelsX(x + width) - left, ToPixelsY(y + height) - top);
}

}  // namespace dlu
