#include "prefs/PrefsPersistence.h"

#include <cstdint>
#include <functional>
#include <iomanip>
#include <random>
#include <sstream>

#include "acquisition/Exceptions.h"
#include "platform/files/Files.h"
#include "prefs/PreferenceTable.h"
#include "prefs/PrefsParser.h"

namespace tz4870 {

namespace {

Preferences ReadOverDefaults(const std::wstring& desktopFolder, const std::function<PrefsInput()>& open) {
    Preferences preferences = PreferenceTable::Defaults(desktopFolder);
    try {
        PrefsInput file = open();
        for (Token token = PrefsParser::ReadToken(file); token.type != TokenType::END;
             token = PrefsParser::ReadToken(file)) {
            PreferenceTable::Read(preferences, token);
        }
    } catch (const RuntimeException&) {
        // A missing or damaged file is normal on a first start or after a
        // hand edit; what was read so far stands.
    }
    PreferenceTable::Clamp(preferences);
    return preferences;
}

// Unique per save, so that two instances closing at once never write into
// each other's temporary file.
std::wstring TemporaryPathBeside(const std::wstring& path) {
    std::random_device entropy;
    const std::uint64_t tag = (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
    std::wostringstream name;
    name << path << L'.' << std::hex << std::setw(16) << std::setfill(L'0') << tag << L".tmp";
    return name.str();
}

}  // namespace

Preferences LoadPreferences(const PrefsLocation& location) {
    return ReadOverDefaults(location.desktopFolder,
                            [&] { return PrefsParser::OpenForReading(location.FilePath()); });
}

Preferences LoadPreferences(std::unique_ptr<std::istream> contents, const std::wstring& desktopFolder) {
    return ReadOverDefaults(desktopFolder, [&] { return PrefsParser::OpenForReading(std::move(contents)); });
}

bool SavePreferences(const PrefsLocation& location, const Preferences& preferences) {
    // On a fresh account even the configuration folder may be missing.
    Files::CreateFolder(location.FolderPath());
    const std::wstring target = location.FilePath();
    const std::wstring temporary = TemporaryPathBeside(target);
    try {
        PrefsOutput file = PrefsParser::OpenForWriting(temporary);
        for (const PreferenceKey& row : kPreferenceTable) {
            if (PreferenceTable::IsWritten(row, preferences))
                PrefsParser::WriteToken(file, PreferenceTable::TokenFor(row, preferences));
        }
        if (file.Close() && Files::ReplaceFile(temporary, target)) return true;
    } catch (const RuntimeException&) {
        return false;
    }
    Files::RemoveFile(temporary);
    return false;
}

Preferences ResetPreferences(const PrefsLocation& location) {
    Files::RemoveFile(location.FilePath());
    return LoadPreferences(location);
}

}  // namespace tz4870
