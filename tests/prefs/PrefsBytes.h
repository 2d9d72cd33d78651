#pragma once

#include <memory>
#include <sstream>
#include <string>

namespace tz4870 {

// Byte images of preferences files, written out the way an editor or the
// writer would leave them on disk.
namespace prefs_bytes {

inline std::string Utf16(const std::wstring& text) {
    std::string bytes;
    auto unit = [&](unsigned value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>((value >> 8) & 0xFF);
    };
    for (wchar_t c : text) {
        const auto cp = static_cast<unsigned>(c);
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return bytes;
}

inline const std::string kBom = "\xFF\xFE";

inline std::string Utf16File(const std::wstring& text) {
    return kBom + Utf16(text);
}

inline const std::wstring kHeader = L"type \"preferences\"\r\nversion 120424\r\n";

inline std::unique_ptr<std::istream> Stream(const std::string& bytes) {
    return std::make_unique<std::istringstream>(bytes);
}

}  // namespace prefs_bytes

}  // namespace tz4870
