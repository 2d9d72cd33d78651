#include "prefs/PrefsOutput.h"

#include <cstdint>
#include <fstream>

namespace tz4870 {

PrefsOutput::PrefsOutput(std::unique_ptr<std::ostream> bytes) : bytes_(std::move(bytes)) {
    if (bytes_) WriteUnit(0xFEFF);
}

void PrefsOutput::WriteUnit(char16_t unit) {
    const char pair[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    bytes_->write(pair, 2);
}

void PrefsOutput::WriteLine(const std::wstring& line) {
    if (!bytes_) return;
    for (wchar_t c : line) {
        const auto cp = static_cast<std::uint32_t>(c);
        if (cp < 0x10000) {
            // Lone surrogates go out as they came in, so a file read and
            // written again keeps its bytes.
            WriteUnit(static_cast<char16_t>(cp));
        } else if (cp <= 0x10FFFF) {
            WriteUnit(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            WriteUnit(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            WriteUnit(0xFFFD);
        }
    }
    WriteUnit(u'\r');
    WriteUnit(u'\n');
}

bool PrefsOutput::Close() {
    if (!bytes_) return false;
    bytes_->flush();
    // Closing is the last chance for the system to report a full disk.
    if (auto* file = dynamic_cast<std::ofstream*>(bytes_.get())) file->close();
    const bool good = !bytes_->fail();
    bytes_.reset();
    return good;
}

}  // namespace tz4870
