#pragma once

#include <QByteArray>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "app/BoardSettings.h"
#include "mqtt/PublishOptions.h"

namespace tz4870 {

// Where the window stood and which analysis panels were open, kept between
// runs in a file of its own beside the preferences: the preferences file
// holds exactly the keys it always held, and a placement that cannot be
// read only means the window opens where the desktop puts it.
struct WindowPlacement {
    QByteArray geometry;
    // The names of the analyses whose panels were open, each kept under its
    // descriptor's placement key.
    std::set<std::string> openPanels;
    // The analysis area's width beside the plots and height below them, as
    // the user dragged them; 0 for the default.
    int analysisWidth = 0;
    int analysisHeight = 0;
    // The further boards' own settings by serial number, each under
    // `boards/SERIAL/`: the serial with every character but letters, digits,
    // '-', '_' and '.' written as %XX of its UTF-8 bytes, so that no serial
    // reaches another key or group. A value out of its field's range is left
    // out (the default).
    std::map<std::string, BoardSettings> boards;
    // Tools > Publishing: on or off, and the address and files (never a
    // password) under `publishing/`; the queue and linger stay the defaults.
    bool publishOn = false;
    PublishOptions publishing;

    static constexpr const char* kFileName = "window.ini";

    // Nothing remembered when the file is missing or unreadable.
    static WindowPlacement Load(const std::filesystem::path& file);
    // Written whole or not at all: the empty text, else why it was not
    // written (the file is then as it was).
    std::string Save(const std::filesystem::path& file) const;
};

}  // namespace tz4870
