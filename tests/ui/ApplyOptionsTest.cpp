/*
 * Fills a COptionsDlg per row, passes it to ApplyOptions with a recording target, and compares the
 * calls that come back. Units and sample count reach the target when the dialog's choice differs
 * from what the target reports, while RMS count, read-ahead and the closing invalidate come in
 * every row. The whole list is compared, so a changed order fails just like a missing call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/COptionsDlg.h"
#include "ui/OptionsTarget.h"

namespace tz4870 {

namespace {

// Answers the queries from plain fields and writes each change down as text. A change leaves the
// fields alone, so the answers stay the same throughout one ApplyOptions call.
class RecordingTarget : public OptionsTarget {
  public:
    std::int32_t units = COptionsDlg::kVoltsId;
    std::int32_t capacity = 1000;
    std::vector<std::string> calls;

    std::int32_t DisplayUnits() const override { return units; }
    void ChangeUnits(std::int32_t choice) override { calls.push_back("units " + std::to_string(choice)); }
    std::int32_t DisplayCapacity() override { return capacity; }
    void ChangeSampleCount(std::int32_t count) override {
        calls.push_back("samples " + std::to_string(count));
    }
    void SetRmsCount(std::int32_t count) override { calls.push_back("rms " + std::to_string(count)); }
    void SetReadAhead(int commands) override { calls.push_back("readahead " + std::to_string(commands)); }
    void InvalidateAll() override { calls.push_back("invalidate"); }
};

TEST(ApplyOptions, OnlyChangedSettingsTakeTheirSteps) {
    // The two current columns are what the target reports, the next four what the dialog holds. In
    // "all", units go from 1009 to 1008 and capacity from 1000 to 100, so both optional calls come
    // before the three fixed ones.
    const struct {
        const char* name;
        std::int32_t currentUnits;
        std::int32_t currentCapacity;
        std::int32_t units;
        std::int32_t samples;
        std::int32_t rms;
        std::int32_t readAhead;
        std::vector<std::string> calls;
    } cases[] = {
        {"nothing changed", 1008, 1000, 1008, 1000, 64, 1, {"rms 64", "readahead 1", "invalidate"}},
        {"rms count alone keeps the samples",
         1008,
         1000,
         1008,
         1000,
         16,
         1,
         {"rms 16", "readahead 1", "invalidate"}},
        {"units", 1008, 1000, 1010, 1000, 64, 1, {"units 1010", "rms 64", "readahead 1", "invalidate"}},
        {"samples displayed",
         1008,
         1000,
         1008,
         5000,
         64,
         1,
         {"samples 5000", "rms 64", "readahead 1", "invalidate"}},
        // Load Data sized the display window to its file; the settings did
        // not change, yet the capacity goes back to them.
        {"capacity changed by a loaded file",
         1008,
         237,
         1008,
         1000,
         64,
         1,
         {"samples 1000", "rms 64", "readahead 1", "invalidate"}},
        // The read-ahead never resets the display.
        {"read-ahead alone keeps the samples",
         1008,
         1000,
         1008,
         1000,
         64,
         8,
         {"rms 64", "readahead 8", "invalidate"}},
        {"all",
         1009,
         1000,
         1008,
         100,
         256,
         64,
         {"units 1008", "samples 100", "rms 256", "readahead 64", "invalidate"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        COptionsDlg options;
        options.unitsChoice = c.units;
        options.sampleCount = c.samples;
        options.rmsSamples = c.rms;
        options.readAhead = c.readAhead;
        RecordingTarget target;
        // Set before ApplyOptions runs, since it compares the dialog's choices with these answers.
        target.units = c.currentUnits;
        target.capacity = c.currentCapacity;
        ApplyOptions(options, target);
        EXPECT_EQ(target.calls, c.calls);
    }
}

}  // namespace

}  // namespace tz4870
