/*
 * Feeds arbitrary bytes to the preferences reader and returns a short text for the first broken
 * rule, or an empty one. PrefsReaderFault reads the input twice: once through LoadPreferences,
 * whose finished values LoadedValueFault checks against the table, and once token by token, where
 * TokenFault checks what the parser hands out. The second pass is needed because loading converts
 * values and so hides a malformed token.
 */
#include "tests/prefs/fuzz/PrefsReaderFuzz.h"

#include <memory>
#include <sstream>

#include "acquisition/Exceptions.h"
#include "prefs/PreferenceTable.h"
#include "prefs/PrefsParser.h"
#include "prefs/PrefsPersistence.h"

namespace tz4870 {

namespace {

// Copies by length, so zero bytes inside the input do not cut it short.
std::unique_ptr<std::istream> Contents(const std::uint8_t* data, std::size_t size) {
    return std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size));
}

// Subtracting one flips the lowest set bit and those below it: 64 & 63 is 0, but 100 & 99 is 96.
// The first test keeps out zero, which would otherwise pass.
bool IsPowerOfTwo(std::int32_t value) {
    return value > 0 && (value & (value - 1)) == 0;
}

// Whatever the file held, the values handed to the windows must be ones the
// dialogs could have produced.
std::string LoadedValueFault(const Preferences& preferences) {
    // Limits come from the table's own rows, so a new number key is checked without a change here.
    for (const PreferenceKey& row : kPreferenceTable) {
        const std::string key(row.key.begin(), row.key.end());
        switch (row.coding) {
            case PrefCoding::Number: {
                const std::int32_t value = preferences.*row.number;
                if (value < row.minimum || value > row.maximum) return key + " outside its range";
                if (row.powersOfTwo && !IsPowerOfTwo(value)) return key + " not a power of two";
                break;
            }
            case PrefCoding::Colour:
                if (preferences.*row.number < 0 || preferences.*row.number > 0xFFFFFF)
                    return key + " not 24 bits";
                break;
            case PrefCoding::Units: {
                const std::int32_t units = preferences.*row.number;
                if (units != Preferences::kUnitsVolts && units != Preferences::kUnitsAdcCounts &&
                    units != Preferences::kUnitsPpm) {
                    return key + " not a units choice";
                }
                break;
            }
            case PrefCoding::LogFormat:
                if (preferences.*row.number != Preferences::kPointsMode &&
                    preferences.*row.number != Preferences::kTimeMode) {
                    return key + " not a duration mode";
                }
                break;
            // Either state of a switch is valid, and a path has no range to check.
            case PrefCoding::Switch:
            case PrefCoding::Path:
                break;
        }
    }
    return {};
}

std::string TokenFault(const Token& token) {
    if (token.key.find(L' ') != std::wstring::npos) return "key holds a space";
    if (!token.key.empty() && (token.key.back() == L'\n' || token.key.back() == L'\t'))
        return "key not trimmed";
    switch (token.type) {
        case TokenType::NUMBER:
            if (token.flag) return "number with a flag";
            break;
        case TokenType::BOOLEAN:
            // Loading may use a boolean as a number, so both forms must agree: true is 1 and false
            // is 0.
            if (token.number != (token.flag ? 1 : 0)) return "boolean number disagrees with its flag";
            if (token.text != (token.flag ? L"true" : L"false")) return "boolean from another word";
            break;
        case TokenType::STRING:
            if (token.text.find(L'"') != std::wstring::npos) return "string holds a quote";
            if (token.number != 0 || token.flag) return "string with a number";
            break;
        default:
            return "token of no known type";
    }
    return {};
}

}  // namespace

std::string PrefsReaderFault(const std::uint8_t* data, std::size_t size) {
    // This call stands outside the try block, so an exception leaving LoadPreferences is not
    // swallowed as rejected input.
    const std::string loaded = LoadedValueFault(LoadPreferences(Contents(data, size), L"/desk"));
    if (!loaded.empty()) return loaded;
    try {
        // The first pass took over its stream, so this one gets a fresh copy from the start.
        PrefsInput file = PrefsParser::OpenForReading(Contents(data, size));
        for (Token token = PrefsParser::ReadToken(file); token.type != TokenType::END;
             token = PrefsParser::ReadToken(file)) {
            const std::string fault = TokenFault(token);
            if (!fault.empty()) return fault;
        }
    } catch (const RuntimeException&) {
        // Rejected input is fine; only what gets through must be sound.
    }
    return {};
}

}  // namespace tz4870
