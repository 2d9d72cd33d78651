/*
 * Starts from the defaults in the header and replaces those whose environment variable is set to
 * something; an empty variable counts as unset. The host number and the support address are
 * checked before they are stored, and a bad value throws, so the caller gets complete settings or
 * none.
 */
#include "app/AppSettings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/text/Utf8.h"

namespace tz4870 {

namespace {

// Text from outside fit for a message on a terminal.
std::string Printable(const std::string& text) {
    return Utf8FromWide(EscapeControls(WideFromUtf8(text)));
}

}  // namespace

AppSettings AppSettings::FromEnvironment() {
    AppSettings settings;
    if (const char* id = std::getenv("TZ4870_HOST_ID"); id != nullptr && *id != '\0') {
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull(id, &end, 0);
        const bool digitsOnly = std::isdigit(static_cast<unsigned char>(*id)) != 0;
        // strtoull skips leading blanks and accepts a sign, so "-1" would wrap to a huge value;
        // the first character must therefore be a digit. With base 0, "0x10" gives 16 and "010" is
        // read as octal 8.
        if (errno != 0 || *end != '\0' || !digitsOnly || value > 0xFFFFFFFFull) {
            throw std::invalid_argument("TZ4870_HOST_ID: '" + Printable(id) +
                                        "' is not a 32-bit number (decimal, or hexadecimal after 0x)");
        }
        settings.hostIdentification = static_cast<std::uint32_t>(value);
    }
    if (const char* address = std::getenv("TZ4870_SUPPORT_ADDRESS"); address != nullptr && *address != '\0') {
        // Shown in message boxes: a control character would garble them.
        if (Printable(address) != address) {
            throw std::invalid_argument("TZ4870_SUPPORT_ADDRESS: '" + Printable(address) +
                                        "' holds a control character");
        }
        settings.supportAddress = address;
    }
    settings.productSearchAddress = ProductPage::SearchAddress();
    return settings;
}

}  // namespace tz4870
