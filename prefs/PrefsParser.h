#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "prefs/PrefsInput.h"
#include "prefs/PrefsOutput.h"
#include "prefs/Token.h"

namespace tz4870 {

// Reads and writes the preferences file line by line as typed tokens; knows
// nothing of the keys. Failures are RuntimeException with the source name
// "PrefsParser".
class PrefsParser {
  public:
    static constexpr std::int32_t PrefsVersion = 120424;

    // Positioned after the two header lines; raises when the file cannot be
    // opened or its header is not ours, leaving nothing open.
    static PrefsInput OpenForReading(const std::wstring& path);
    // The same checks over contents from anywhere; a null stream cannot be opened.
    static PrefsInput OpenForReading(std::unique_ptr<std::istream> contents);

    // END at the end of the file; raises "missing key" or "missing value".
    static Token ReadToken(PrefsInput& file);

    // Creates or truncates the file and writes the two header lines.
    static PrefsOutput OpenForWriting(const std::wstring& path);

    // One line per token; END (or any unknown type) writes nothing at all.
    static void WriteToken(PrefsOutput& file, const Token& token);
};

}  // namespace tz4870
