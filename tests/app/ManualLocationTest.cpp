/*
 * Checks the order in which the manual's index page is looked for, with lambdas answering in place
 * of the disk so that no file has to exist.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/ManualLocation.h"

namespace tz4870 {

namespace {

TEST(ManualLocation, PrefersTheInstalledDataFolderOverACopyBesideTheProgram) {
    // Both candidates exist at once, so only the order of the search can decide the result.
    const std::set<std::string> present = {"/opt/t/bin/../share/tz4870/manual/index.html",
                                           "/opt/t/bin/manual/index.html"};
    const auto exists = [&](const std::string& path) { return present.count(path) > 0; };
    EXPECT_EQ(ManualLocation::Find("/opt/t/bin", exists), "/opt/t/bin/../share/tz4870/manual/index.html");
}

TEST(ManualLocation, FallsBackInOrderAndReportsAbsence) {
    const auto only = [](std::string wanted) {
        return [wanted](const std::string& path) { return path == wanted; };
    };
    EXPECT_EQ(ManualLocation::Find("/p", only("/p/docs/manual/index.html")), "/p/docs/manual/index.html");
    // An empty program folder gives a path relative to the current folder; plain joining would
    // give "/manual/index.html", at the root.
    EXPECT_EQ(ManualLocation::Find("", only("./manual/index.html")), "./manual/index.html");
    EXPECT_EQ(ManualLocation::Find("/p", only("/elsewhere")), std::nullopt);
}

}  // namespace

}  // namespace tz4870
