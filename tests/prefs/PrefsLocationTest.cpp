/*
 * Checks which folder the preferences path is built from by setting environment variables around
 * each call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "prefs/PrefsLocation.h"

namespace tz4870 {

namespace {

// Sets a variable for one scope and then restores it; a null value unsets it. The old value is
// copied, because setenv may invalidate the pointer from getenv, and an empty saved_ records that
// the variable was unset.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedVariable() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(PrefsLocation, FileLivesUnderVrlTz4870InTheApplicationDataFolder) {
    struct Case {
        const char* appData;
        const char* configHome;
        std::wstring file;
    };
    const Case cases[] = {
        {"/srv/roaming", "/srv/config", L"/srv/roaming/VRL/tz4870/user_preferences.txt"},
        {nullptr, "/srv/config", L"/srv/config/VRL/tz4870/user_preferences.txt"},
        {"", "/srv/config", L"/srv/config/VRL/tz4870/user_preferences.txt"},
    };
    for (const Case& c : cases) {
        // Both must stay alive until the location is built. An empty APPDATA falls back like a
        // missing one.
        ScopedVariable appData("APPDATA", c.appData);
        ScopedVariable configHome("XDG_CONFIG_HOME", c.configHome);
        const PrefsLocation location = PrefsLocation::ForCurrentUser();
        EXPECT_EQ(location.FilePath(), c.file);
        EXPECT_EQ(location.FolderPath(), c.file.substr(0, c.file.rfind(L'/')));
    }
}

}  // namespace

}  // namespace tz4870
