#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "acquisition/DataCapture.h"
#include "prefs/Preferences.h"
#include "prefs/Token.h"

namespace tz4870 {

// How a row's value travels between the file and Preferences.
enum class PrefCoding {
    Number,     // the token's number, clamped into [minimum, maximum]
    Colour,     // the token's number, kept to its low 24 bits
    Units,      // text: "volts", "ppm", anything else ADC counts
    LogFormat,  // text: "points", anything else the time mode
    Switch,     // the token's flag: only the word true sets it
    Path,       // the token's text; the default is the desktop folder + defaultFileName
};

// One row of the preference table. Exactly one of number, flag and path names
// the field of Preferences that holds the value, according to the coding.
struct PreferenceKey {
    std::wstring_view key;
    TokenType fileType;
    PrefCoding coding;
    std::int32_t Preferences::*number = nullptr;
    bool Preferences::*flag = nullptr;
    std::wstring Preferences::*path = nullptr;
    std::int32_t defaultNumber = 0;
    bool defaultFlag = false;
    std::wstring_view defaultFileName{};
    // The ranges the Options and Data Logging dialogs enforce; a file value
    // outside them is brought inside on loading, because the sample window
    // and the logging run rely on them (an RMS count of 0, for one, is no
    // statistic at all).
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    bool powersOfTwo = false;
    // Written only when the value differs from its default. Older versions
    // read the file too (they ignore a key they do not know), and a file of
    // defaults stays exactly what they wrote.
    bool omittedAtDefault = false;
};

// The rows in the order in which the file is written, after its two header lines.
inline constexpr std::array<PreferenceKey, 18> kPreferenceTable{{
    {.key = L"units",
     .fileType = TokenType::STRING,
     .coding = PrefCoding::Units,
     .number = &Preferences::unitsChoice,
     .defaultNumber = Preferences::kUnitsVolts},
    {.key = L"nsamp",
     .fileType = TokenType::NUMBER,
     .coding = PrefCoding::Number,
     .number = &Preferences::sampleCount,
     .defaultNumber = 1000,
     .minimum = 100,
     .maximum = 30000},
    {.key = L"nrms",
     .fileType = TokenType::NUMBER,
     .coding = PrefCoding::Number,
     .number = &Preferences::rmsSamples,
     .defaultNumber = 64,
     .minimum = 2,
     .maximum = 256,
     .powersOfTwo = true},
    {.key = L"backcolor",
     .fileType = TokenType::NUMBER,
     .coding = PrefCoding::Colour,
     .number = &Preferences::backColor,
     .defaultNumber = 0x000000},
    {.key = L"axescolor",
     .fileType = TokenType::NUMBER,
     .coding = PrefCoding::Colour,
     .number = &Preferences::axesColor,
     .defaultNumber = 0x808080},
    {.key = L"plotcolor",
     .fileType = TokenType::NUMBER,
     .coding = PrefCoding::Colour,
     .number = &Preferences::plotColor,
     .defaultNumber = 0xFFFF00},
    {.key = L"printcolor",
     .fileType = TokenType::NUMBER,
     .coding = PrefCoding::Colour,
     .number = &Preferences::printColor,
     .defaultNumber = 0x602000},
    {.key = L"logpoints",
     .fileType = TokenType::NUMBER,
     .coding = PrefCoding::Number,
     .number = &Preferences::pointCount,
     .defaultNumber = 100,
     .minimum = 0,
     .maximum = 5000000},
    {.key = L"logformat",
     .fileType = TokenType::STRING,
     .coding = PrefCoding::LogFormat,
     .number = &Preferences::durationMode,
     .defaultNumber = Preferences::kPointsMode},
    {.key = L"logdt",
     .fileType = TokenType::NUMBER,
     .coding = PrefCoding::Number,
     .number = &Preferences::samplePeriod,
     .defaultNumber = 100,
     .minimum = 0,
     .maximum = 1000},
    {.key = L"plotpoints",
     .fileType = TokenType::BOOLEAN,
     .coding = PrefCoding::Switch,
     .flag = &Preferences::pointsMode,
     .defaultFlag = false},
    {.key = L"fullscale",
     .fileType = TokenType::BOOLEAN,
     .coding = PrefCoding::Switch,
     .flag = &Preferences::fullscale,
     .defaultFlag = false},
    {.key = L"printlandscape",
     .fileType = TokenType::BOOLEAN,
     .coding = PrefCoding::Switch,
     .flag = &Preferences::printLandscape,
     .defaultFlag = true},
    {.key = L"showlineplot",
     .fileType = TokenType::BOOLEAN,
     .coding = PrefCoding::Switch,
     .flag = &Preferences::showLinePlot,
     .defaultFlag = true},
    {.key = L"showhistogram",
     .fileType = TokenType::BOOLEAN,
     .coding = PrefCoding::Switch,
     .flag = &Preferences::showHistogram,
     .defaultFlag = true},
    {.key = L"logpath",
     .fileType = TokenType::STRING,
     .coding = PrefCoding::Path,
     .path = &Preferences::logPath,
     .defaultFileName = L"/TessaraModule_log_1.adc"},
    {.key = L"datapath",
     .fileType = TokenType::STRING,
     .coding = PrefCoding::Path,
     .path = &Preferences::dataPath,
     .defaultFileName = L"/TessaraModule_data_1.adc"},
    // A file value outside the Options field's range (the link's own limit)
    // is brought into it on loading, by Clamp, like the counts above.
    {.key = L"readahead",
     .fileType = TokenType::NUMBER,
     .coding = PrefCoding::Number,
     .number = &Preferences::readAhead,
     .defaultNumber = 1,
     .minimum = 1,
     .maximum = DataCapture::kMaxReadAhead,
     .omittedAtDefault = true},
}};

// Everything derived from the table: defaults, reading a token, the token to
// write, and the dialog ranges.
class PreferenceTable {
  public:
    // Every default; the two paths are the desktop folder (which never ends
    // with a separator) followed by their file names.
    static Preferences Defaults(const std::wstring& desktopFolder);

    // Takes the token's value when its key is one of the table's, exactly and
    // case-sensitively; any other key changes nothing.
    static void Read(Preferences& preferences, const Token& token);

    // False for a row left out of the file at its default.
    static bool IsWritten(const PreferenceKey& row, const Preferences& preferences);
    static Token TokenFor(const PreferenceKey& row, const Preferences& preferences);

    // Brings every value into the range its dialog accepts.
    static void Clamp(Preferences& preferences);

    // Why `path` could not be written as the value of `field` and read back
    // as it is (a line break, a double quote, a line too long for the
    // reader), in words for the user; nothing when it can. What the file
    // cannot hold is refused where the path is chosen, and never read back.
    static std::optional<std::string> PathProblem(std::wstring Preferences::*field, const std::wstring& path);
};

}  // namespace tz4870
