#include "analysis/AnalysisRecord.h"

#include <algorithm>

namespace tz4870 {

HeldCodes Hold(const AnalysisRecord& record, std::size_t most, const AnalysisRecord::Blocks& visit) {
    HeldCodes held;
    if (!record.read) {
        if (visit) visit(record.codes);
        held.codes = record.codes.first(std::min(most, record.codes.size()));
        held.total = static_cast<std::int64_t>(record.codes.size());
        return held;
    }
    // Grown block by block, a vector of millions of codes would take up to
    // twice their size, and both copies while it moves.
    const auto makeRoom = [&](std::int64_t announced) {
        if (most > 0 && announced > 0)
            held.storage.reserve(std::min(most, static_cast<std::size_t>(announced)));
    };
    const auto keep = [&](std::span<const std::int32_t> block) {
        const std::size_t kept = std::min(block.size(), most - std::min(most, held.storage.size()));
        held.storage.insert(held.storage.end(), block.begin(),
                            block.begin() + static_cast<std::ptrdiff_t>(kept));
        held.total += static_cast<std::int64_t>(block.size());
        if (visit) visit(block);
    };
    record.read(makeRoom, keep);
    held.codes = held.storage;
    return held;
}

}  // namespace tz4870
