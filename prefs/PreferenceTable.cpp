#include "prefs/PreferenceTable.h"

#include <algorithm>

#include "prefs/PrefsInput.h"

namespace tz4870 {

namespace {

constexpr std::int32_t kColourMask = 0xFFFFFF;

constexpr TokenType FileTypeOf(PrefCoding coding) {
    switch (coding) {
        case PrefCoding::Number:
        case PrefCoding::Colour:
            return TokenType::NUMBER;
        case PrefCoding::Switch:
            return TokenType::BOOLEAN;
        case PrefCoding::Units:
        case PrefCoding::LogFormat:
        case PrefCoding::Path:
            return TokenType::STRING;
    }
    return TokenType::END;
}

// A row that names the wrong kind of field, or two rows for one key, would
// only show up as a value that quietly fails to persist. A row left out at its
// default needs a default known here (not a path, which depends on the
// desktop), and comes after every row always written, so that the lines an
// older version wrote keep their places.
constexpr bool TableIsConsistent() {
    bool omittedSeen = false;
    for (std::size_t i = 0; i < kPreferenceTable.size(); ++i) {
        const PreferenceKey& row = kPreferenceTable[i];
        if (row.fileType != FileTypeOf(row.coding)) return false;
        const int fields = (row.number != nullptr) + (row.flag != nullptr) + (row.path != nullptr);
        if (fields != 1) return false;
        if ((row.flag != nullptr) != (row.coding == PrefCoding::Switch)) return false;
        if ((row.path != nullptr) != (row.coding == PrefCoding::Path)) return false;
        if (row.coding == PrefCoding::Number && row.minimum > row.maximum) return false;
        if (row.omittedAtDefault && row.number == nullptr) return false;
        if (omittedSeen && !row.omittedAtDefault) return false;
        omittedSeen = omittedSeen || row.omittedAtDefault;
        for (std::size_t j = 0; j < i; ++j) {
            if (kPreferenceTable[j].key == row.key) return false;
        }
    }
    return true;
}
static_assert(TableIsConsistent());

std::int32_t UnitsFromText(const std::wstring& text) {
    if (text == L"volts") return Preferences::kUnitsVolts;
    if (text == L"ppm") return Preferences::kUnitsPpm;
    return Preferences::kUnitsAdcCounts;
}

std::wstring TextFromUnits(std::int32_t units) {
    if (units == Preferences::kUnitsVolts) return L"volts";
    if (units == Preferences::kUnitsPpm) return L"ppm";
    return L"counts";
}

// The smallest power of two not below the value, as the RMS count field
// settles an entry between two powers when it grows.
std::int32_t PowerOfTwoAtLeast(std::int32_t value) {
    std::int32_t power = 1;
    while (power < value) power *= 2;
    return power;
}

}  // namespace

Preferences PreferenceTable::Defaults(const std::wstring& desktopFolder) {
    Preferences preferences;
    for (const PreferenceKey& row : kPreferenceTable) {
        if (row.number) preferences.*row.number = row.defaultNumber;
        if (row.flag) preferences.*row.flag = row.defaultFlag;
        if (row.path) preferences.*row.path = desktopFolder + std::wstring(row.defaultFileName);
    }
    return preferences;
}

void PreferenceTable::Read(Preferences& preferences, const Token& token) {
    const auto row = std::find_if(kPreferenceTable.begin(), kPreferenceTable.end(),
                                  [&](const PreferenceKey& candidate) { return candidate.key == token.key; });
    if (row == kPreferenceTable.end()) return;
    // Each value is taken from the token whatever the token's type: a quoted
    // number reads as 0, a boolean as 1 or 0, a bare word as its text.
    switch (row->coding) {
        case PrefCoding::Number:
        case PrefCoding::Colour:
            preferences.*row->number = token.number;
            break;
        case PrefCoding::Units:
            preferences.*row->number = UnitsFromText(token.text);
            break;
        case PrefCoding::LogFormat:
            preferences.*row->number =
                token.text == L"points" ? Preferences::kPointsMode : Preferences::kTimeMode;
            break;
        case PrefCoding::Switch:
            preferences.*row->flag = token.flag;
            break;
        case PrefCoding::Path: {
            // An unterminated quote runs to the end of the line, line feed
            // and all; saved back, that line feed would break the next line.
            std::wstring path = token.text;
            if (!path.empty() && path.back() == L'\n') path.pop_back();
            if (!PathProblem(row->path, path)) preferences.*row->path = path;
            break;
        }
    }
}

std::optional<std::string> PreferenceTable::PathProblem(std::wstring Preferences::*field, const std::wstring& path) {
    if (path.find_first_of(L"\r\n") != std::wstring::npos) return "it holds a line break";
    if (path.find(L'"') != std::wstring::npos) return "it holds a double quote";
    const auto row = std::find_if(kPreferenceTable.begin(), kPreferenceTable.end(),
                                  [&](const PreferenceKey& candidate) { return candidate.path == field; });
    if (row == kPreferenceTable.end()) return std::nullopt;
    // The line is the key, a space, the quoted path and its line feed, in
    // UTF-16 units: a character beyond the first plane takes two.
    std::size_t units = row->key.size() + 4;
    for (const wchar_t c : path) units += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    if (units <= PrefsInput::kMaxLineUnits) return std::nullopt;
    const std::size_t excess = units - PrefsInput::kMaxLineUnits;
    return "it is " + std::to_string(excess) + (excess == 1 ? " character" : " characters") +
           " longer than the preferences file can hold";
}

bool PreferenceTable::IsWritten(const PreferenceKey& row, const Preferences& preferences) {
    return !row.omittedAtDefault || preferences.*row.number != row.defaultNumber;
}

Token PreferenceTable::TokenFor(const PreferenceKey& row, const Preferences& preferences) {
    Token token;
    token.type = row.fileType;
    token.key = std::wstring(row.key);
    switch (row.coding) {
        case PrefCoding::Number:
        case PrefCoding::Colour:
            token.number = preferences.*row.number;
            break;
        case PrefCoding::Units:
            token.text = TextFromUnits(preferences.*row.number);
            break;
        case PrefCoding::LogFormat:
            token.text = preferences.*row.number == Preferences::kPointsMode ? L"points" : L"time";
            break;
        case PrefCoding::Switch:
            token.flag = preferences.*row.flag;
            break;
        case PrefCoding::Path:
            token.text = preferences.*row.path;
            break;
    }
    return token;
}

void PreferenceTable::Clamp(Preferences& preferences) {
    for (const PreferenceKey& row : kPreferenceTable) {
        if (row.coding == PrefCoding::Colour) {
            // The colour is taken apart into its three low bytes anyway; the
            // top byte would only make the stored value disagree with them.
            preferences.*row.number &= kColourMask;
        } else if (row.coding == PrefCoding::Number) {
            std::int32_t& value = preferences.*row.number;
            value = std::clamp(value, row.minimum, row.maximum);
            if (row.powersOfTwo) value = PowerOfTwoAtLeast(value);
        }
    }
}

}  // namespace tz4870
