#pragma once

#include <string>
#include <vector>

namespace tz4870 {

class LinePlot;

// The plots one below the other, each `width` × `panelHeight` pixels at
// 96 dpi, as a PNG file written whole or not at all; false when it could
// not be written.
bool SavePanelsPng(const std::string& path, const std::vector<LinePlot*>& plots, int width, int panelHeight);

// Whether `name` ends in .png, in any case.
bool IsPngName(const std::string& name);

}  // namespace tz4870
