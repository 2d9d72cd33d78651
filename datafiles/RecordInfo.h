#pragma once

#include <cstdint>
#include <string>

#include "datafiles/DataFileHeader.h"

namespace tz4870 {

// What a record says about the board and the run that made it: the
// attributes of an HDF5 record, and as much of it as an `.adc` header holds.
struct RecordInfo {
    std::string part;  // UTF-8
    std::int32_t bits = 12;
    double refVoltage = 4.096;
    double span = 1.0;
    std::string serial;          // the controller's serial number; empty when unknown
    std::string startUtc;        // ISO 8601, "2027-01-03T11:23:25.120Z"; empty when unknown
    std::int32_t periodMs = 0;   // the pause after each sample the run asked for
    std::int64_t announced = 0;  // the points the run was set to record
    bool complete = false;       // the run ended as END ends a text log
    std::string version;         // the program that wrote it

    // Volts per code: span × reference ÷ 2^bits.
    double CodeSize() const;
    // The `.adc` header of the same run; its count is `announced`, at most
    // what the text's 32-bit count can say.
    DataFileHeader AdcHeader() const;

    // Empty when `other` comes from the same board as this record, else
    // why not ("part TZ48016C-6 against TZ48018C-8"), so that several files
    // are analysed as one record only when they are one board's.
    std::string DifferenceFrom(const RecordInfo& other) const;
};

// The current time as ISO 8601 UTC with milliseconds.
std::string UtcNowIso8601();

}  // namespace tz4870
