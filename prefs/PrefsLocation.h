#pragma once

#include <string>

namespace tz4870 {

// Where the preferences live, and the desktop folder their two default paths
// start from. Paths are joined with '/'.
struct PrefsLocation {
    std::wstring appDataFolder;
    std::wstring desktopFolder;

    // From the files seam: the per-user application-data folder and desktop.
    static PrefsLocation ForCurrentUser();

    std::wstring FolderPath() const { return appDataFolder + L"/VRL/tz4870"; }
    std::wstring FilePath() const { return FolderPath() + L"/user_preferences.txt"; }
};

}  // namespace tz4870
