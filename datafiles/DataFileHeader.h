#pragma once

#include <cstdint>
#include <string>

namespace tz4870 {

// The five header lines of a data file, with the values each writer puts
// into them. Only the format mark and the count are ever read back.
struct DataFileHeader {
    std::string partName;  // 8-bit text
    std::int32_t resolutionBits = 12;
    double refVoltage = 4.096;
    double codeSize = 0.001;  // volts per code
    std::int32_t count = 0;   // sample lines announced

    // Save Data: the code size includes the span factor, as a log's does, so
    // that a script reading either header computes the same volts.
    static DataFileHeader ForSave(const std::wstring& partName, std::int32_t resolutionBits,
                                  double refVoltage, double spanFactor, std::int32_t sampleCount);
    // A logging run: the code size includes the link's span factor, and the
    // count is the number of points the run is set to record.
    static DataFileHeader ForLog(const std::wstring& partName, std::int32_t resolutionBits, double refVoltage,
                                 double spanFactor, std::int32_t pointCount);

    // The header exactly as the format defines it, CR LF line ends included.
    std::string Format() const;
};

// Wide text to the 8-bit form written to files (UTF-8; part names are ASCII).
std::string ToFileText(const std::wstring& text);

}  // namespace tz4870
