#pragma once

#include <cstdint>

namespace tz4870 {

// A 24-bit colour kept both packed (0x00BBGGRR, the form of the preferences
// file and of the drawing surface) and as its three bytes; the two halves
// always agree.
struct Color {
    std::uint32_t value = 0;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    constexpr Color() = default;
    constexpr Color(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
        : value(Pack(red, green, blue)), r(red), g(green), b(blue) {}

    // Only the low 24 bits count.
    static constexpr Color FromValue(std::uint32_t packed) {
        return Color(static_cast<std::uint8_t>(packed & 0xFF),
                     static_cast<std::uint8_t>((packed >> 8) & 0xFF),
                     static_cast<std::uint8_t>((packed >> 16) & 0xFF));
    }

    // t = 1 keeps this colour, t = 0 gives other. The channels are truncated,
    // not rounded: the grid grey of 159 on paper depends on it.
    constexpr void Blend(const Color& other, double t) {
        t = t > 1.0 ? 1.0 : (t > 0.0 ? t : 0.0);  // NaN counts as 0
        auto mix = [t](std::uint8_t from, std::uint8_t to) {
            return static_cast<std::uint8_t>((1.0 - t) * from + t * to);
        };
        *this = Color(mix(other.r, r), mix(other.g, g), mix(other.b, b));
    }

    constexpr bool operator==(const Color&) const = default;

  private:
    static constexpr std::uint32_t Pack(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
               static_cast<std::uint32_t>(blue) << 16;
    }
};

}  // namespace tz4870
