/*
 * Reduces text from outside to one bounded topic level, so that IsTopicPart can check a level by
 * comparing it with its own reduction.
 */
#include "mqtt/TopicPart.h"

#include <cctype>

namespace tz4870 {

namespace {

constexpr std::size_t kMostCharacters = 64;

bool Kept(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_';
}

}  // namespace

std::string TopicPart(const std::string& text) {
    std::string part;
    for (const char c : text) {
        if (part.size() == kMostCharacters) break;
        part += Kept(c) ? c : '_';
    }
    if (part.empty() || part == "." || part == "..") return "_";
    return part;
}

// False for the empty text, which TopicPart turns into "_".
bool IsTopicPart(const std::string& text) {
    return TopicPart(text) == text;
}

}  // namespace tz4870
