/*
 * Gathers codes in `pending` until a whole segment is there, hands it to `segments`, and drops
 * only what no later segment needs. The segment length is chosen once, when the settled length is
 * reached. Asd can be asked for at any time and leaves the state as it is.
 */
#include "analysis/StreamingWelch.h"

#include <algorithm>

namespace tz4870 {

StreamingWelch::StreamingWelch(double sampleRateHz) : sampleRateHz(sampleRateHz) {
    pending.reserve(kWelchSettledLength);
}

void StreamingWelch::Add(std::span<const std::int32_t> codes) {
    // Written so that a NaN rate is turned away too.
    if (!(sampleRateHz > 0)) return;
    while (!codes.empty()) {
        const std::size_t room = (segments ? segments->Length() : kWelchSettledLength) - pending.size();
        const std::size_t taken = std::min(room, codes.size());
        pending.insert(pending.end(), codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(taken));
        codes = codes.subspan(taken);
        if (!segments && pending.size() == kWelchSettledLength)
            segments.emplace(DefaultSegmentLength(kWelchSettledLength), sampleRateHz);
        if (!segments) continue;
        const std::size_t length = segments->Length();
        std::size_t start = 0;
        // Half-overlapping: with a length of 8, eight codes give one segment at 0, and codes 4 to
        // 7 stay. Less than a segment is left, so `room` above is never zero.
        for (; start + length <= pending.size(); start += length / 2)
            segments->Add(std::span<const std::int32_t>(pending).subspan(start, length));
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(start));
    }
}

std::vector<SpectrumPoint> StreamingWelch::Asd() const {
    if (segments) return segments->Asd();
    return WelchAsd(std::span<const std::int32_t>(pending), sampleRateHz);
}

}  // namespace tz4870
