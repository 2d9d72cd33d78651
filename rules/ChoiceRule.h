#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tz4870 {

// A word a request may give, one of a few; the first is the default.
struct ChoiceRule {
    std::span<const char* const> names;
    const char* needs;  // "bh7, rect or hann"

    std::optional<std::size_t> Index(std::string_view name) const;
};

}  // namespace tz4870
