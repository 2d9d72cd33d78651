#include "prefs/PrefsLocation.h"

#include "platform/files/Files.h"

namespace tz4870 {

PrefsLocation PrefsLocation::ForCurrentUser() {
    return {Files::AppDataFolder(), Files::DesktopFolder()};
}

}  // namespace tz4870
