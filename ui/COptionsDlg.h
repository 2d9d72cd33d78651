#pragma once

#include <QDialog>
#include <cstdint>

class QButtonGroup;

namespace tz4870 {

class LongEdit;
class SpinControl;

// The Options dialog: display units and the two sample counts. The three
// settings outlive the window; the main window keeps one dialog for its whole
// life, runs it again and again and reads them after each run.
class COptionsDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kTemplateId = 132;
    static constexpr int kVoltsId = 1008;
    static constexpr int kCountsId = 1009;
    static constexpr int kPpmId = 1010;

    explicit COptionsDlg(QWidget* parent = nullptr);

    LongEdit* rmsCountEdit;
    LongEdit* sampleCountEdit;
    SpinControl* rmsSpin;

    // The identifier of the radio button of the chosen units.
    std::int32_t unitsChoice = kVoltsId;
    std::int32_t rmsSamples = 64;
    std::int32_t sampleCount = 1000;

    void OnOK();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void OnInitDialog();

    SpinControl* samplesSpin;
    QButtonGroup* unitsGroup;
};

}  // namespace tz4870
