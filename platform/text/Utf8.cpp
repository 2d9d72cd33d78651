/*
 * Converts between wide text and UTF-8, and makes control characters visible. Both conversions
 * take each wide character as one whole code point and share IsScalarValue, which rejects
 * surrogates and values past 0x10FFFF. Bad input never stops a conversion: a replacement goes out
 * and the loop carries on.
 */
#include "platform/text/Utf8.h"

#include <cstdint>

namespace tz4870 {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsScalarValue(std::uint32_t cp) {
    return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

}  // namespace

std::string Utf8FromWide(std::wstring_view text, char32_t replacement) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        auto cp = static_cast<std::uint32_t>(c);
        // Surrogate halves are not joined; each is replaced on its own.
        if (!IsScalarValue(cp)) cp = static_cast<std::uint32_t>(replacement);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // 0x20AC, for example, leaves as E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::wstring WideFromUtf8(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        std::uint32_t cp = 0;
        // The smallest value this length may carry: E0 80 AF decodes to 0x2F, below 0x800, and is
        // refused as overlong.
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            cp = lead & 0x1Fu;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            cp = lead & 0x0Fu;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07u;
            minimum = 0x10000;
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text fails here, before any byte past the end is
        // read.
        bool valid = i + static_cast<std::size_t>(extra) < bytes.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
            } else {
                cp = (cp << 6) | (next & 0x3Fu);
            }
        }
        if (!valid || cp < minimum || !IsScalarValue(cp)) {
            out += kReplacement;
            // Only the lead byte is skipped, so a valid character right after it is still found:
            // E2 41 gives a replacement, then 'A'.
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::wstring EscapeControls(std::wstring_view text) {
    static constexpr wchar_t kHex[] = L"0123456789abcdef";
    std::wstring shown;
    for (const wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code < 0x20 || (code >= 0x7F && code < 0xA0) || c == L'\\') {
            // The backslash is escaped as well, as \x5c, so that a literal \x09 in the text cannot
            // be mistaken for an escaped tab. Two digits suffice, every code here being below
            // 0xA0.
            shown += {L'\\', L'x', kHex[(code >> 4) & 0xF], kHex[code & 0xF]};
        } else {
            shown.push_back(c);
        }
    }
    return shown;
}

}  // namespace tz4870
