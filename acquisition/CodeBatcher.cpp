/*
 * Collects codes and stamps in parallel vectors and passes both to the outlet once size or elapsed
 * time makes the batch due, or on Flush.
 */
#include "acquisition/CodeBatcher.h"

namespace tz4870 {

CodeBatcher::CodeBatcher(BatchOutlet& outlet) : outlet(outlet) {
    codes.reserve(kMostCodes);
    stamps.reserve(kMostCodes);
}

void CodeBatcher::Add(std::int32_t code, std::int64_t stampNs) {
    codes.push_back(code);
    stamps.push_back(stampNs);
    if (codes.size() >= kMostCodes || (stampNs >= 0 && stampNs - stamps.front() >= kSpanNs)) Flush();
}

void CodeBatcher::Flush() {
    if (codes.empty()) return;
    outlet.Deliver(codes, stamps);
    codes.clear();
    stamps.clear();
    // Deliver may have taken the storage along with the contents.
    codes.reserve(kMostCodes);
    stamps.reserve(kMostCodes);
}

}  // namespace tz4870
