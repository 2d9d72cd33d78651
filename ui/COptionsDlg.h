#pragma once

#include <QDialog>
#include <cstdint>

class QButtonGroup;

#include "display/DisplayUnits.h"

namespace tz4870 {

struct Preferences;

class LongEdit;
class SpinControl;

// The Options dialog: display units, the two sample counts and the link's
// read-ahead. The settings outlive the window; the main window keeps one
// dialog for its whole life, runs it again and again and reads them after
// each run.
class COptionsDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kTemplateId = 132;
    static constexpr int kVoltsId = UnitsId(DisplayUnits::Volts);
    static constexpr int kCountsId = UnitsId(DisplayUnits::Counts);
    static constexpr int kPpmId = UnitsId(DisplayUnits::Ppm);
    static constexpr int kRmsCountId = 1004;
    static constexpr int kRmsSpinId = 1005;
    static constexpr int kSampleCountId = 1006;
    static constexpr int kSamplesSpinId = 1007;
    static constexpr int kReadAheadId = 1045;

    explicit COptionsDlg(QWidget* parent = nullptr);

    LongEdit* rmsCountEdit;
    LongEdit* sampleCountEdit;
    LongEdit* readAheadEdit;
    SpinControl* rmsSpin;

    // The identifier of the radio button of the chosen units.
    std::int32_t unitsChoice = kVoltsId;
    std::int32_t rmsSamples = 64;
    std::int32_t sampleCount = 1000;
    // Sample commands a collection (and a logging run at period 0) keeps on
    // their way; 1 is one command, one reply.
    std::int32_t readAhead = 1;

    // The four settings from and into the remembered choices.
    void TakeSettings(const Preferences& preferences);
    void KeepSettings(Preferences& preferences) const;

    void OnOK();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void OnInitDialog();

    SpinControl* samplesSpin;
    QButtonGroup* unitsGroup;
};

}  // namespace tz4870
