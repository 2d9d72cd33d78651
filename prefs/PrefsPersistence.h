#pragma once

#include <istream>
#include <memory>
#include <string>

#include "prefs/Preferences.h"
#include "prefs/PrefsLocation.h"

namespace tz4870 {

// Loading, saving and resetting the preferences file. None of them reports a
// failure to the user: a missing or damaged file gives defaults for whatever
// could not be read, and a file that cannot be written is left as it was.

// Defaults first, then the file's values over them, later duplicates winning;
// reading stops silently at the first damaged line, keeping what came before.
// Values are then brought into the ranges of their dialogs.
Preferences LoadPreferences(const PrefsLocation& location);

// The same over file contents from anywhere; a null stream counts as a file
// that cannot be opened.
Preferences LoadPreferences(std::unique_ptr<std::istream> contents, const std::wstring& desktopFolder);

// Writes the keys in table order (a key omitted at its default only when it
// differs from it) to a temporary file beside the real one and then puts it
// in its place, so that the file is never found half written. True when the
// file was replaced.
bool SavePreferences(const PrefsLocation& location, const Preferences& preferences);

// Deletes the file and loads again, which gives every default.
Preferences ResetPreferences(const PrefsLocation& location);

}  // namespace tz4870
