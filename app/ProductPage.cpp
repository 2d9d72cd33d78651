/*
 * Builds the address for a part in two steps: SearchAddress picks the base, and Url puts the
 * percent-encoded part name in as the value of the last query key.
 */
#include "app/ProductPage.h"

#include <cstdlib>

namespace tz4870 {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string ProductPage::SearchAddress() {
    // A string_view does not promise a terminating null, which getenv needs, hence the temporary
    // string. A variable set to nothing counts as unset.
    const char* configured = std::getenv(std::string(kAddressVariable).c_str());
    if (configured != nullptr && *configured != '\0') return configured;
    return std::string(kDefaultSearchAddress);
}

std::string ProductPage::PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (char ch : text) {
        // Without the cast, a byte above 0x7F could be negative where char is signed, and c >> 4
        // would index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

std::string ProductPage::Url(std::string_view searchAddress, std::string_view partName) {
    std::string_view fragment;
    // The fragment is cut off before the search for '?', since a question mark after '#' does not
    // start a query.
    if (const auto hash = searchAddress.find('#'); hash != std::string_view::npos) {
        fragment = searchAddress.substr(hash);
        searchAddress = searchAddress.substr(0, hash);
    }

    std::string url;
    const auto question = searchAddress.find('?');
    if (question == std::string_view::npos) {
        url.assign(searchAddress);
        url += '?';
        url += kFallbackKey;
        url += '=';
    } else {
        std::string_view query = searchAddress.substr(question + 1);
        while (!query.empty() && query.back() == '&') query.remove_suffix(1);
        url.assign(searchAddress.substr(0, question + 1));
        if (query.empty()) {
            url += kFallbackKey;
            url += '=';
        } else {
            // For "a=1&b=2" the last pair starts at 4, so "a=1&" is kept whole and "b=" receives
            // the new value. A key without '=' gets one: "q" becomes "q=".
            const auto lastPairStart = query.rfind('&') == std::string_view::npos ? 0 : query.rfind('&') + 1;
            const std::string_view lastPair = query.substr(lastPairStart);
            const auto equals = lastPair.find('=');
            url += query.substr(0, lastPairStart);
            if (equals == std::string_view::npos) {
                url += lastPair;
                url += '=';
            } else {
                url += lastPair.substr(0, equals + 1);
            }
        }
    }
    url += PercentEncode(partName);
    url += fragment;
    return url;
}

}  // namespace tz4870
