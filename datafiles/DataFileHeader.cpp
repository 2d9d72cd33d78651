#include "datafiles/DataFileHeader.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "platform/text/Utf8.h"

namespace tz4870 {

namespace {

std::int32_t FullScale(std::int32_t resolutionBits) {
    if (resolutionBits < 0 || resolutionBits > 30) throw std::invalid_argument("resolution out of range");
    return std::int32_t{1} << resolutionBits;
}

}  // namespace

DataFileHeader DataFileHeader::ForSave(const std::wstring& partName, std::int32_t resolutionBits,
                                       double refVoltage, double spanFactor, std::int32_t sampleCount) {
    return ForLog(partName, resolutionBits, refVoltage, spanFactor, sampleCount);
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

// '?' rather than U+FFFD: the file is 8-bit text, and its readers need not
// know UTF-8 to see that a character was lost.
std::string ToFileText(const std::wstring& text) {
    return Utf8FromWide(text, U'?');
}

}  // namespace tz4870
