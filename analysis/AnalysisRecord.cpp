/*
 * Feeds codes to a visitor, as one block from memory or through the reader.
 */
#include "analysis/AnalysisRecord.h"

namespace tz4870 {

void VisitCodes(const AnalysisRecord& record, const AnalysisRecord::Blocks& visit) {
    if (!record.read) {
        visit(record.codes);
        return;
    }
    record.read([](std::int64_t) {}, visit);
}

}  // namespace tz4870
