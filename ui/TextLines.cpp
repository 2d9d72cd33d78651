/*
 * Greedy word wrap: words gather in a pending row, measured with the device context's own font,
 * and the row is drawn once the next word would overflow it.
 */
#include "ui/TextLines.h"

#include "platform/draw/DeviceContext.h"

namespace tz4870 {

std::int32_t DrawTextLines(DeviceContext& dc, const std::vector<std::string>& lines, std::int32_t x,
                           std::int32_t y, std::int32_t width) {
    const std::int32_t lineHeight = dc.TextExtent("Mg").cy + 2;
    for (const std::string& line : lines) {
        std::string shown;
        std::size_t start = 0;
        while (start <= line.size()) {
            std::size_t end = line.find(' ', start);
            // The last word ends at size(), so start becomes size() + 1 and the loop stops.
            if (end == std::string::npos) end = line.size();
            const std::string word = line.substr(start, end - start);
            const std::string longer = shown.empty() ? word : shown + ' ' + word;
            // Without the empty check, an overwide first word would leave a blank row above it.
            if (!shown.empty() && dc.TextExtent(longer).cx > width) {
                dc.TextOut(x, y, shown);
                y += lineHeight;
                shown = word;
            } else {
                shown = longer;
            }
            start = end + 1;
        }
        // Draws the row still pending; an empty line therefore still takes one row's height.
        dc.TextOut(x, y, shown);
        y += lineHeight;
    }
    return y;
}

}  // namespace tz4870
