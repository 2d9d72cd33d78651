/*
 * Checks how a part name is placed in a product search address and where that address comes from.
 * The table covers the shapes an address setting can have, with and without a query, an old value
 * or a fragment. A second test feeds names full of reserved characters and expects them to stay
 * inside their own value. The last one switches the environment variable that overrides the
 * default address.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ProductPage.h"

namespace tz4870 {

namespace {

struct UrlCase {
    const char* address;
    const char* part;
    const char* expected;
};

class ProductPageUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(ProductPageUrl, PartNameBecomesTheValueOfTheLastQueryKey) {
    const UrlCase& c = GetParam();
    EXPECT_EQ(ProductPage::Url(c.address, c.part), c.expected);
}

// The last key that has a name receives the part. Empty pairs behind it are dropped, so "q=&&"
// becomes "q=X", and a key without an equals sign gains one.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ProductPageUrl,
    testing::Values(UrlCase{"https://www.example.com/search?siteSearch=Search&siteCriteria=", "TZ48010C-2",
                            "https://www.example.com/search?siteSearch=Search&siteCriteria=TZ48010C-2"},
                    // A value already present in the setting is replaced, not extended.
                    UrlCase{"https://h.example/s?a=1&q=old", "TZ48016C-6",
                            "https://h.example/s?a=1&q=TZ48016C-6"},
                    UrlCase{"https://h.example/s?a=1&q", "X", "https://h.example/s?a=1&q=X"},
                    UrlCase{"https://h.example/s?a=1&q=&&", "X", "https://h.example/s?a=1&q=X"},
                    // Without a query the part name still lands in a key of its own.
                    UrlCase{"https://h.example/s", "X", "https://h.example/s?siteCriteria=X"},
                    UrlCase{"https://h.example/s?", "X", "https://h.example/s?siteCriteria=X"},
                    // The fragment stays a fragment behind the query.
                    UrlCase{"https://h.example/s?q=#results", "X", "https://h.example/s?q=X#results"},
                    UrlCase{"https://h.example/s?q=", "", "https://h.example/s?q="}));

// Every byte outside letters, digits and "-._~" is written as a percent sign and two hex digits. A
// percent sign is encoded too, so "%20" in a name becomes "%2520" and is not read as a space.
// Encoding goes byte by byte, which also covers 0xFF, a byte that is not valid UTF-8.
TEST(ProductPageEncoding, HostilePartNamesCanChangeOnlyTheirOwnValue) {
    const std::string base = "https://www.example.com/search?siteSearch=Search&siteCriteria=";
    const struct {
        const char* part;
        const char* encoded;
    } cases[] = {
        {"A&siteSearch=Evil", "A%26siteSearch%3DEvil"},
        {"a#frag", "a%23frag"},
        {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd"},
        {"a b+c%20", "a%20b%2Bc%2520"},
        {"x\r\ny", "x%0D%0Ay"},
        {"https://evil.example/?", "https%3A%2F%2Fevil.example%2F%3F"},
        {"\xC3\xA9\xFF", "%C3%A9%FF"},
        {"Az09-._~", "Az09-._~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const std::string url = ProductPage::Url(base, c.part);
        EXPECT_EQ(url, base + c.encoded);
        // The search starts behind the base, whose own delimiters are legitimate, and looks only
        // at the encoded part name.
        EXPECT_EQ(url.find_first_of("#&=?/ \r\n", base.size()), std::string::npos);
    }
}

TEST(ProductPageAddress, EnvironmentReplacesTheDefaultOnlyWhenSet) {
    const std::string variable(ProductPage::kAddressVariable);
    // A value inherited from the shell running the tests would hide the default, so the variable
    // is removed first.
    unsetenv(variable.c_str());
    EXPECT_EQ(ProductPage::SearchAddress(), ProductPage::kDefaultSearchAddress);
    // A variable that is set but empty counts as not set.
    setenv(variable.c_str(), "", 1);
    EXPECT_EQ(ProductPage::SearchAddress(), ProductPage::kDefaultSearchAddress);
    setenv(variable.c_str(), "https://parts.example.org/find?k=", 1);
    EXPECT_EQ(ProductPage::SearchAddress(), "https://parts.example.org/find?k=");
    // The environment belongs to the whole process, so the override is removed before other tests
    // run.
    unsetenv(variable.c_str());
}

}  // namespace

}  // namespace tz4870
