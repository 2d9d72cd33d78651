#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "display/DisplayUnits.h"

namespace tz4870 {

// The texts of the printed heading. Numbers are formatted as printf does in
// the C locale whatever locale the process runs in, so that a page reads the
// same on every machine.

// First summary line: dcCode times displayScale is the DC value in the
// units, rmsNoise is in codes and refVoltage in volts.
std::string FormatDcLine(DisplayUnits units, std::int32_t dcCode, double displayScale, double rmsNoise,
                         double refVoltage);

// Second summary line; rmsSamples is already the smaller of the sample count
// and the RMS sample count.
std::string FormatSamplesLine(std::int32_t samples, std::int32_t rmsSamples, bool showHistogram,
                              std::int32_t binWidth, std::int32_t centerBin);

// "%Y%m%d" of the given local time; empty when it cannot be formatted.
std::string FormatPrintDate(const std::tm& localTime);
// The date of today, local time.
std::string TodayPrintDate();

// Part name, an underscore and the date.
std::wstring PrintDocumentName(const std::wstring& partName, const std::string& date);

}  // namespace tz4870
