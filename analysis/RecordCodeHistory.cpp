/*
 * Serves any stretch of a run's codes by position, from two sources joined at the oldest code the
 * ring still holds. Keep feeds the ring alone; Read takes what lies before that point through
 * PageOf, which calls readAt on a miss, and the rest from the ring. Codes must therefore be kept
 * before they are read.
 */
#include "analysis/RecordCodeHistory.h"

#include <algorithm>
#include <stdexcept>

namespace tz4870 {

RecordCodeHistory::RecordCodeHistory(ReadAt readAt, std::size_t heldCodes)
    : readAt(std::move(readAt)), recent(heldCodes), pages(kPages) {}

void RecordCodeHistory::Keep(std::span<const std::int32_t> codes) {
    recent.Keep(codes);
}

std::span<const std::int32_t> RecordCodeHistory::Read(std::int64_t first, std::size_t count) {
    if (first < 0 || first + static_cast<std::int64_t>(count) > recent.Kept())
        throw std::out_of_range("codes not kept yet");
    if (recent.HoldsInOnePiece(first, count)) return recent.Piece(first, count);
    constexpr auto kPage = static_cast<std::int64_t>(kPageCodes);
    // A stretch the ring cannot give in one piece is assembled here, and the next such Read
    // overwrites it.
    readBuffer.resize(count);
    std::size_t done = 0;
    while (done < count && first + static_cast<std::int64_t>(done) < recent.Oldest()) {
        const std::int64_t at = first + static_cast<std::int64_t>(done);
        const Page& page = PageOf(at / kPage);
        const auto within = static_cast<std::size_t>(at % kPage);
        // With the ring's oldest code at 100000 and 131072 kept, Read(65000, 40000) copies 536
        // codes from page 0, 34464 from page 1, then 5000 from the ring.
        const std::size_t n = std::min(
            {count - done, page.codes.size() - within, static_cast<std::size_t>(recent.Oldest() - at)});
        std::copy_n(page.codes.begin() + static_cast<std::ptrdiff_t>(within), n, readBuffer.begin() + done);
        done += n;
    }
    for (; done < count; ++done) readBuffer[done] = recent.At(first + static_cast<std::int64_t>(done));
    return readBuffer;
}

// A page is read as far as the codes kept so far; one read short (the
// run's last, with a ring shorter than a page) is read again when more is
// asked of it.
const RecordCodeHistory::Page& RecordCodeHistory::PageOf(std::int64_t number) {
    constexpr auto kPage = static_cast<std::int64_t>(kPageCodes);
    const std::int64_t start = number * kPage;
    const auto wanted = static_cast<std::size_t>(std::min(kPage, recent.Kept() - start));
    ++clock;
    auto page = std::find_if(pages.begin(), pages.end(), [&](const Page& p) { return p.number == number; });
    if (page != pages.end() && page->codes.size() == wanted) {
        page->used = clock;
        return *page;
    }
    // A short page is refilled in its own slot, so no number is held twice; unused slots, at 0, go
    // first.
    if (page == pages.end())
        page = std::min_element(pages.begin(), pages.end(),
                                [](const Page& a, const Page& b) { return a.used < b.used; });
    page->codes.resize(wanted);
    readAt(start, page->codes);
    page->number = number;
    page->used = clock;
    return *page;
}

}  // namespace tz4870
