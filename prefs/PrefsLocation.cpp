#include "prefs/PrefsLocation.h"

#include "platform/files/Files.h"

PrefsLocation PrefsLocation::ForCurrentUser() {
    return {Files::AppDataFolder(), Files::DesktopFolder()};
}
