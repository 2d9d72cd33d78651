#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

#include "platform/shell/Shell.h"

class QButtonGroup;
class QLineEdit;

namespace tz4870 {

struct Preferences;

class LongEdit;

// The Data Logging dialog: where the log goes, the sample period, and how
// long to log, as a number of points or as a time. The settings outlive the
// window; the main window keeps one dialog for its whole life, and the run
// and the preferences read and write the members.
class LogDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kTemplateId = 133;
    static constexpr int kPointsMode = 1012;
    static constexpr int kTimeMode = 1014;
    static constexpr int kPeriodId = 1011;
    static constexpr int kPointsId = 1013;
    static constexpr int kHoursId = 1015;
    static constexpr int kMinutesId = 1017;
    static constexpr int kSecondsId = 1019;
    static constexpr int kPathId = 1033;
    static constexpr int kBrowseId = 1034;

    // Message boxes and the file dialog go through the shell.
    explicit LogDlg(Shell& shell, QWidget* parent = nullptr);

    // From the preferences: the time fields are derived from the points and
    // the period.
    // The four remembered logging settings.
    void KeepSettings(Preferences& preferences) const;
    void SetLogSettings(std::int32_t points, std::int32_t period, std::int32_t mode,
                        const std::wstring& path);

    // Runs the dialog modally through the shell; true when it ended with
    // Start Logging.
    bool Run();
    // Asks before a run replaces whatever is at logPath; true to go on.
    // Nothing is asked when nothing is there.
    bool ConfirmOverwrite(ShellOwner mainWindow);

    LongEdit* pointsEdit;
    LongEdit* hoursEdit;
    LongEdit* minutesEdit;
    LongEdit* secondsEdit;
    LongEdit* periodEdit;
    QLineEdit* pathEdit;

    std::int32_t pointCount = 100;
    std::int32_t hours = 0;
    std::int32_t minutes = 1;
    std::int32_t seconds = 40;
    std::int32_t samplePeriod = 100;
    // The identifier of the chosen radio button.
    std::int32_t durationMode = kPointsMode;
    std::wstring logPath;

    void OnPointsMode();
    void OnTimeMode();
    void OnBrowse();
    void OnStartLogging();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // False, with the reason shown, for a path the preferences cannot hold.
    bool AcceptablePath(const std::wstring& path);
    void Warn(const std::string& text);
    void OnInitDialog();
    void EnableDurationFields(bool timeMode);

    Shell& shell;
    QButtonGroup* modeGroup;
};

}  // namespace tz4870
