/*
 * Starts from the built-in defaults and replaces those for which the environment gives a usable
 * value; an unusable host ID is passed over silently.
 */
#include "app/AppSettings.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace tz4870 {

AppSettings AppSettings::FromEnvironment() {
    AppSettings settings;
    if (const char* id = std::getenv("TZ4870_HOST_ID"); id != nullptr && *id != '\0') {
        char* end = nullptr;
        errno = 0;
        // Base 0 also reads a leading 0 as octal, so 010 gives 8.
        const unsigned long long value = std::strtoull(id, &end, 0);
        if (errno == 0 && *end == '\0' && *id != '-' && value <= 0xFFFFFFFFull)
            settings.hostIdentification = static_cast<std::uint32_t>(value);
    }
    if (const char* address = std::getenv("TZ4870_SUPPORT_ADDRESS"); address != nullptr && *address != '\0')
        settings.supportAddress = address;
    settings.productSearchAddress = ProductPage::SearchAddress();
    return settings;
}

}  // namespace tz4870
