#include "datafiles/DataFileHeader.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

std::int32_t FullScale(std::int32_t resolutionBits) {
    if (resolutionBits < 0 || resolutionBits > 30) throw std::invalid_argument("resolution out of range");
    return std::int32_t{1} << resolutionBits;
}

}  // namespace

DataFileHeader DataFileHeader::ForSave(const std::wstring& partName, std::int32_t resolutionBits,
                                       double refVoltage, std::int32_t sampleCount) {
    return {ToFileText(partName), resolutionBits, refVoltage, refVoltage / FullScale(resolutionBits),
            sampleCount};
}

DataFileHeader DataFileHeader::ForLog(const std::wstring& partName, std::int32_t resolutionBits,
                                      double refVoltage, double spanFactor, std::int32_t pointCount) {
    return {ToFileText(partName), resolutionBits, refVoltage,
            refVoltage / FullScale(resolutionBits) * spanFactor, pointCount};
}

std::string DataFileHeader::Format() const {
    static constexpr char kTemplate[] =
        "%s,101\r\nADC,%d,%g,%g,0.0\r\nChanID,0,0,CH0,0-%g\r\n0,%g,%g,0.0,Volts\r\n%d,1,    ,X\r\n";
    const auto print = [&](char* buffer, std::size_t size) {
        return std::snprintf(buffer, size, kTemplate, partName.c_str(), FullScale(resolutionBits), refVoltage,
                             codeSize, refVoltage, refVoltage, codeSize, count);
    };
    // Sized to the text rather than a fixed buffer, so a long part name is
    // never cut off in the middle of the header.
    std::vector<char> buffer(static_cast<std::size_t>(print(nullptr, 0)) + 1);
    print(buffer.data(), buffer.size());
    return std::string(buffer.data(), buffer.size() - 1);
}

std::string ToFileText(const std::wstring& text) {
    std::string out;
    for (wchar_t wide : text) {
        auto c = static_cast<std::uint32_t>(wide);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = '?';
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
