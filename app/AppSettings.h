#pragma once

#include <cstdint>
#include <string>

#include "app/ProductPage.h"

namespace tz4870 {

// Fixed values of the product that another installation may need to change:
// they are kept together here instead of being spread as literals through the
// handlers. FromEnvironment lets an installation override each one.
struct AppSettings {
    // Answer to the evaluation host's identification message.
    std::uint32_t hostIdentification = 0x48584870;
    // Ends the "still cannot detect device" and print error messages.
    std::string supportAddress = "support@tessara.example";
    // View Product Page: the part name becomes the value of its last query key.
    std::string productSearchAddress{ProductPage::kDefaultSearchAddress};

    // Defaults, with TZ4870_HOST_ID (decimal or 0x-hex), TZ4870_SUPPORT_ADDRESS
    // and TZ4870_PRODUCT_SEARCH_URL taken when set. Throws
    // std::invalid_argument, naming the variable, for a value that cannot be
    // used, as an option that cannot be used is refused.
    static AppSettings FromEnvironment();
};

}  // namespace tz4870
