/*
 * Keeps the list of pictures that analyses register, searched by exact name.
 */
#include "tools/cli/AnalysisPicture.h"

namespace tz4870 {

std::vector<AnalysisPicture>& AnalysisPictures() {
    // Built on first use, so registrations from other files' static objects work in any order.
    static std::vector<AnalysisPicture> pictures;
    return pictures;
}

// The pointer leads into the vector, so a later registration may leave it dangling; the first
// match wins.
const AnalysisPicture* FindAnalysisPicture(const std::string& analysis) {
    for (const AnalysisPicture& picture : AnalysisPictures()) {
        if (picture.analysis == analysis) return &picture;
    }
    return nullptr;
}

}  // namespace tz4870
