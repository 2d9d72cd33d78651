/*
 * Fills a PrefsLocation from the two folders that Files reports.
 */
#include "prefs/PrefsLocation.h"

#include "platform/files/Files.h"

namespace tz4870 {

PrefsLocation PrefsLocation::ForCurrentUser() {
    return {Files::AppDataFolder(), Files::DefaultFilesFolder()};
}

}  // namespace tz4870
