#include "analysis/SamplesCsv.h"

#include "analysis/NumberFormat.h"

namespace tz4870 {

void WriteSamplesCsv(std::ostream& out, std::span<const std::int32_t> codes,
                     std::span<const std::int64_t> stamps, double unitsPerCode, const char* unitsColumn) {
    out << "index,time_s,code," << unitsColumn << "\r\n";
    const bool timed = !stamps.empty() && stamps.front() >= 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        out << i << ',';
        if (timed && i < stamps.size() && stamps[i] >= 0) {
            // The difference is taken in whole nanoseconds so that a run of
            // hours keeps its nanoseconds, which a double of the absolute
            // stamp would round away.
            out << FormatNumber(static_cast<double>(stamps[i] - stamps.front()) * 1e-9, 12);
        }
        out << ',' << FormatNumber(codes[i], 12) << ',' << FormatNumber(codes[i] * unitsPerCode, 10)
            << "\r\n";
    }
}

}  // namespace tz4870
