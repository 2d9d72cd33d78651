#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tz4870 {

class DeviceContext;

// Draws `lines` from (x, y) down in the font selected, each broken at its
// spaces so that it keeps within `width` (a word wider than that stands
// alone and is cut by the edge); returns the y under the last line. An
// analysis's message is one sentence that a panel 400 pixels wide would
// otherwise cut off.
std::int32_t DrawTextLines(DeviceContext& dc, const std::vector<std::string>& lines, std::int32_t x,
                           std::int32_t y, std::int32_t width);

}  // namespace tz4870
