#pragma once

#include <QColor>
#include <functional>
#include <string>
#include <vector>

namespace tz4870 {

class DeviceContext;
class LinePlot;

// Whether the name ends in .png or .pdf, in any case.
bool IsPictureName(const std::string& path);

// A picture of width x height pixels at 96 pixels per inch (so that a render
// is the same on every machine), as PNG or as a one-page PDF of that size by
// the name's extension, filled with `background` and then drawn by `draw`.
// It is drawn in memory and written whole (WholeFile): empty on success,
// else the reason.
std::string WritePicture(const std::string& path, int width, int height, QColor background,
                         const char* creator, const std::function<void(DeviceContext&)>& draw);

// The plots one below the other, each `width` x `panelHeight` pixels on its
// own background: what WritePicture's `draw` does for a stack of panels.
void DrawStacked(DeviceContext& dc, const std::vector<LinePlot*>& plots, int width, int panelHeight);

}  // namespace tz4870
