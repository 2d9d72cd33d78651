#pragma once

#include <string>
#include <string_view>

namespace tz4870 {

// The address View Product Page opens: a product-search address whose last
// query key receives the part name. The part name comes from the demo board,
// so it is percent-encoded in full and can only ever become that one value.
class ProductPage {
  public:
    static constexpr std::string_view kDefaultSearchAddress =
        "https://www.example.com/search?siteSearch=Search&siteCriteria=";
    // Names the environment variable that replaces the default search address.
    static constexpr std::string_view kAddressVariable = "TZ4870_PRODUCT_SEARCH_URL";
    // Used when the address carries no query at all.
    static constexpr std::string_view kFallbackKey = "siteCriteria";

    // The search address in force: the environment's, else the default.
    static std::string SearchAddress();
    // `searchAddress` with the value of its last query key replaced by the
    // encoded `partName`; a fragment of the address stays behind the query.
    static std::string Url(std::string_view searchAddress, std::string_view partName);
    // Every byte outside the unreserved characters of a URI as %XX.
    static std::string PercentEncode(std::string_view text);
};

}  // namespace tz4870
