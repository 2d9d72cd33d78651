#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tz4870 {

// The last codes of a run as it streams, kept in a ring of a fixed size: the
// recent past that the Allan deviation's short averaging times read again.
class CodeRing {
  public:
    explicit CodeRing(std::size_t size);

    void Keep(std::span<const std::int32_t> codes);

    std::size_t Size() const { return ring.size(); }
    // Codes kept so far, and the first of them the ring still holds.
    std::int64_t Kept() const { return kept; }
    std::int64_t Oldest() const;
    // Whether [first, first + count) is held as one piece of the ring.
    bool HoldsInOnePiece(std::int64_t first, std::size_t count) const;
    std::span<const std::int32_t> Piece(std::int64_t first, std::size_t count) const;
    std::int32_t At(std::int64_t position) const;
    // The codes kept from the start, while the ring still holds all of them.
    std::span<const std::int32_t> FromStart() const;

  private:
    std::vector<std::int32_t> ring;
    std::int64_t kept = 0;
};

}  // namespace tz4870
