/*
 * Stores the code at position p in slot p % size, so a position alone finds its slot while the
 * ring still holds it. Keep advances the running total, from which the other methods work out what
 * is left.
 */
#include "analysis/CodeRing.h"

#include <algorithm>

namespace tz4870 {

CodeRing::CodeRing(std::size_t size) : ring(std::max<std::size_t>(size, 1)) {}

void CodeRing::Keep(std::span<const std::int32_t> codes) {
    const std::size_t size = ring.size();
    // Only the last `size` codes of a long block are written: with size 4, six codes into an empty
    // ring leave positions 2 to 5 in slots 2, 3, 0, 1.
    const std::size_t skipped = codes.size() > size ? codes.size() - size : 0;
    for (std::size_t i = skipped; i < codes.size(); ++i)
        ring[static_cast<std::size_t>(kept + static_cast<std::int64_t>(i)) % size] = codes[i];
    kept += static_cast<std::int64_t>(codes.size());
}

std::int64_t CodeRing::Oldest() const {
    return std::max<std::int64_t>(0, kept - static_cast<std::int64_t>(ring.size()));
}

bool CodeRing::HoldsInOnePiece(std::int64_t first, std::size_t count) const {
    return first >= Oldest() && first + static_cast<std::int64_t>(count) <= kept &&
           static_cast<std::size_t>(first) % ring.size() + count <= ring.size();
}

std::span<const std::int32_t> CodeRing::Piece(std::int64_t first, std::size_t count) const {
    // Checks nothing itself: the range must satisfy HoldsInOnePiece, or it may be overwritten or
    // run past the ring's end.
    return std::span<const std::int32_t>(ring).subspan(static_cast<std::size_t>(first) % ring.size(), count);
}

std::int32_t CodeRing::At(std::int64_t position) const {
    return ring[static_cast<std::size_t>(position) % ring.size()];
}

std::span<const std::int32_t> CodeRing::FromStart() const {
    // Position and slot agree only until the ring wraps; after that the slots are no longer in
    // order of position.
    return std::span<const std::int32_t>(ring).first(
        static_cast<std::size_t>(std::min<std::int64_t>(kept, static_cast<std::int64_t>(ring.size()))));
}

}  // namespace tz4870
