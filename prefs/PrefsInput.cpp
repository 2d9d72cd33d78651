/*
 * Reads text line by line from a byte stream in UTF-16 or UTF-8, counting in UTF-16 units either
 * way. The constructor settles the encoding from the leading bytes and must run before any line is
 * read. ReadLine draws on NextUnit, which joins line ends, and that on NextRawUnit, which empties
 * pending_ before it decodes more bytes. pending_ holds units already decoded but not yet handed
 * out.
 */
#include "prefs/PrefsInput.h"

namespace tz4870 {

namespace {

constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kLineFeed = u'\n';
constexpr std::uint32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Pairs become one character; a surrogate without its partner is kept as it
// stands rather than dropped, so that nothing the file holds silently vanishes.
std::wstring WideFromUtf16(const std::u16string& units) {
    std::wstring wide;
    wide.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; storing it as one character
            // needs a wchar_t wider than 16 bits.
            const auto cp = 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                            (static_cast<std::uint32_t>(units[i + 1]) - 0xDC00);
            wide += static_cast<wchar_t>(cp);
            ++i;
        } else {
            wide += static_cast<wchar_t>(unit);
        }
    }
    return wide;
}

}  // namespace

// FF FE is skipped as a UTF-16 mark and EF BB BF as a UTF-8 one. Without a full mark the stream
// goes back to its start, so that the bytes tested here are read as text.
PrefsInput::PrefsInput(std::unique_ptr<std::istream> bytes) : bytes_(std::move(bytes)) {
    if (!bytes_) return;
    const int first = bytes_->get();
    if (first == 0xFF && bytes_->peek() == 0xFE) {
        bytes_->get();
        return;
    }
    if (first == 0xEF && bytes_->peek() == 0xBB) {
        bytes_->get();
        if (bytes_->peek() == 0xBF) {
            bytes_->get();
            utf8_ = true;
            return;
        }
        bytes_->clear();
        bytes_->seekg(0);
        return;
    }
    // Reading an empty stream sets its fail bit, and seekg does nothing while that is set, so the
    // state is cleared first.
    bytes_->clear();
    bytes_->seekg(0);
}

std::optional<char16_t> PrefsInput::DecodeUtf16() {
    const int low = bytes_->get();
    const int high = bytes_->get();
    // A last odd byte holds no whole unit.
    if (low == std::char_traits<char>::eof() || high == std::char_traits<char>::eof()) return std::nullopt;
    // The low byte comes first: 41 00 is 0x0041.
    return static_cast<char16_t>(low | (high << 8));
}

// Malformed sequences give U+FFFD per maximal bad prefix, the way the usual
// text decoders do, and never swallow the byte that broke the sequence.
std::optional<std::uint32_t> PrefsInput::DecodeUtf8() {
    const int lead = bytes_->get();
    if (lead == std::char_traits<char>::eof()) return std::nullopt;
    int extra = 0;
    std::uint32_t cp = 0;
    // The range allowed for the next byte. Some leads narrow it to shut out overlong forms (E0,
    // F0), surrogates (ED) and values above 0x10FFFF (F4).
    std::uint32_t low = 0x80;
    std::uint32_t high = 0xBF;
    if (lead < 0x80) return static_cast<std::uint32_t>(lead);
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = static_cast<std::uint32_t>(lead) & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = static_cast<std::uint32_t>(lead) & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = static_cast<std::uint32_t>(lead) & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        const int next = bytes_->peek();
        if (next == std::char_traits<char>::eof() || static_cast<std::uint32_t>(next) < low ||
            static_cast<std::uint32_t>(next) > high) {
            return kReplacement;
        }
        bytes_->get();
        // E2 82 AC builds up as 0x2, 0x82, 0x20AC. The narrowed range applies to the second byte
        // alone, so it is widened again here.
        cp = (cp << 6) | (static_cast<std::uint32_t>(next) & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return cp;
}

std::optional<char16_t> PrefsInput::NextRawUnit() {
    if (!pending_.empty()) {
        const char16_t unit = pending_.front();
        pending_.erase(pending_.begin());
        return unit;
    }
    if (!utf8_) return DecodeUtf16();
    const auto cp = DecodeUtf8();
    if (!cp) return std::nullopt;
    if (*cp < 0x10000) return static_cast<char16_t>(*cp);
    // The low half waits for the next call. For 0x1F600 the remainder 0xF600 splits into D83D,
    // returned now, and DE00.
    pending_.push_back(static_cast<char16_t>(0xDC00 + ((*cp - 0x10000) & 0x3FF)));
    return static_cast<char16_t>(0xD800 + ((*cp - 0x10000) >> 10));
}

std::optional<char16_t> PrefsInput::NextUnit() {
    const auto unit = NextRawUnit();
    if (unit != kCarriageReturn) return unit;
    const auto next = NextRawUnit();
    if (next == kLineFeed) return kLineFeed;
    // Goes in at the front: if the unit is a high surrogate, its low half is already waiting in
    // pending_ and must follow it. A carriage return on its own is passed on and does not end a
    // line.
    if (next) pending_.insert(pending_.begin(), *next);
    return unit;
}

bool PrefsInput::ReadLine(std::wstring& line) {
    line.clear();
    if (!bytes_) return false;
    std::u16string units;
    // A longer line is cut at the limit, and its rest comes back as the next line.
    while (units.size() < kMaxLineUnits) {
        const auto unit = NextUnit();
        if (!unit) break;
        units += *unit;
        if (*unit == kLineFeed) break;
    }
    // Tested before the cut at NUL, so false means the end of the input, while a line that starts
    // with NUL gives true and an empty text. A blank line still holds its line feed.
    if (units.empty()) return false;
    // The line is a C string to everything that reads it: a NUL ends it.
    const auto nul = units.find(u'\0');
    if (nul != std::u16string::npos) units.erase(nul);
    line = WideFromUtf16(units);
    return true;
}

}  // namespace tz4870
