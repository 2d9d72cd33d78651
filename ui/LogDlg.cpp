/*
 * Builds the dialog's widgets and carries its settings between the plain members and the edit
 * fields. Opening fills the fields from the members. Start Logging goes the other way: it checks
 * every entry first and writes the members only when all have passed, so a refused start changes
 * none of them. The path is the exception, as opening the dialog and browsing also change logPath.
 * The run and the preferences see the members, never the text in the fields.
 */
#include "ui/LogDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include "datafiles/LogDuration.h"
#include "datafiles/NextFreeName.h"
#include "platform/files/Files.h"
#include "platform/shell/Shell.h"
#include "prefs/PreferenceTable.h"
#include "prefs/Preferences.h"
#include "rules/OutputPath.h"
#include "rules/RequestRules.h"
#include "ui/ControlId.h"
#include "ui/DialogTemplate.h"
#include "ui/LongEdit.h"

namespace tz4870 {

namespace {

// The field's upper bound: the request rule's, the same the command line and
// the Python module take.
std::int32_t Most(const NumberRule& rule) {
    return static_cast<std::int32_t>(rule.highest);
}

// The lower bound 0 goes with digits only, as no minus sign can be entered. The upper bound is
// applied when the entry is checked, not while it is typed.
LongEdit* NumberField(const DialogUnits& units, QWidget* parent, int id, int x, int y, int width,
                      std::int32_t maximum) {
    auto* edit = Place(units, new LongEdit(parent), id, x, y, width, 14);
    edit->SetRange(0, maximum);
    edit->SetDigitsOnly(true);
    return edit;
}

QString ToQString(const std::wstring& path) {
    return QString::fromStdWString(path);
}

}  // namespace

// Each widget gets the dialog as its parent, so Qt deletes it with the dialog. The fields hold no
// settings yet; SetLogSettings or the first showing fills them. The shell is kept by reference and
// must outlive the dialog.
LogDlg::LogDlg(Shell& dialogShell, QWidget* parent) : QDialog(parent), shell(dialogShell) {
    const DialogUnits units = SetUpDialogFrame(*this, QStringLiteral("Data Logging"), 251, 110);

    Place(units, new QLabel(QStringLiteral("Log File Location"), this), 0, 7, 7, 100, 8);
    pathEdit = Place(units, new QLineEdit(this), kPathId, 7, 17, 215, 14);
    auto* browse = Place(units, new QPushButton(QStringLiteral("..."), this), kBrowseId, 226, 17, 18, 14);
    Place(units, new QLabel(QStringLiteral("Sample Period (msecs)"), this), 0, 7, 38, 84, 8);
    periodEdit = NumberField(units, this, kPeriodId, 94, 36, 40, Most(rules::kLogPeriodMs));
    Place(units, new QGroupBox(QStringLiteral("Logging Duration"), this), 0, 7, 51, 237, 42);
    modeGroup = new QButtonGroup(this);
    auto* pointsRadio =
        Place(units, new QRadioButton(QStringLiteral("Number of Points"), this), kPointsMode, 13, 77, 74, 10);
    pointsEdit = NumberField(units, this, kPointsId, 89, 75, 36, Most(rules::kLogPoints));
    auto* timeRadio =
        Place(units, new QRadioButton(QStringLiteral("Time"), this), kTimeMode, 127, 77, 30, 10);
    for (QRadioButton* radio : {pointsRadio, timeRadio}) {
        // The text stands left of the button.
        radio->setLayoutDirection(Qt::RightToLeft);
        // The group's ids are the mode constants themselves, so checkedId() can be compared with
        // kTimeMode and button() finds a radio by its mode.
        modeGroup->addButton(radio, ControlIdOf(radio));
    }
    Place(units, new QLabel(QStringLiteral("Hours"), this), 0, 158, 66, 28, 8);
    Place(units, new QLabel(QStringLiteral("Minutes"), this), 0, 187, 66, 28, 8);
    Place(units, new QLabel(QStringLiteral("Seconds"), this), 0, 216, 66, 28, 8);
    hoursEdit = NumberField(units, this, kHoursId, 158, 75, 26, Most(rules::kDurationField));
    minutesEdit = NumberField(units, this, kMinutesId, 187, 75, 26, Most(rules::kDurationField));
    secondsEdit = NumberField(units, this, kSecondsId, 216, 75, 26, Most(rules::kDurationField));
    auto* start = Place(units, new QPushButton(QStringLiteral("Start Logging"), this), 1, 69, 95, 60, 14);
    // Enter in the path field presses this button. In a number field NumericEdit takes the key and
    // only checks the entry.
    start->setDefault(true);
    auto* cancel = Place(units, new QPushButton(QStringLiteral("Cancel"), this), 2, 135, 95, 50, 14);

    connect(pointsRadio, &QRadioButton::clicked, this, &LogDlg::OnPointsMode);
    connect(timeRadio, &QRadioButton::clicked, this, &LogDlg::OnTimeMode);
    connect(browse, &QPushButton::clicked, this, &LogDlg::OnBrowse);
    connect(start, &QPushButton::clicked, this, &LogDlg::OnStartLogging);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies the members, not the fields, so edits that were never started are not kept. The time
// needs no place of its own, since SetLogSettings works it out again.
void LogDlg::KeepSettings(Preferences& preferences) const {
    preferences.pointCount = pointCount;
    preferences.durationMode = durationMode;
    preferences.samplePeriod = samplePeriod;
    preferences.logPath = logPath;
}

// Updates the members and the number fields together. The path field and the radio buttons are
// left alone here; OnInitDialog sets them when the dialog is next shown.
void LogDlg::SetLogSettings(std::int32_t points, std::int32_t period, std::int32_t mode,
                            const std::wstring& path) {
    pointCount = points;
    samplePeriod = period;
    durationMode = mode;
    logPath = path;
    const LogDuration duration = LogDuration::OfPoints(points, period);
    hours = duration.hours;
    minutes = duration.minutes;
    seconds = duration.seconds;
    periodEdit->SetValue(samplePeriod);
    pointsEdit->SetValue(pointCount);
    hoursEdit->SetValue(hours);
    minutesEdit->SetValue(minutes);
    secondsEdit->SetValue(seconds);
}

// exec() shows the dialog, which leads through showEvent to OnInitDialog, so the fields are
// refilled on each run. Only accept(), called at the end of OnStartLogging, gives Accepted.
bool LogDlg::Run() {
    return shell.RunModal("LogDlg", [this] {
        return exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
    }) == DialogResult::Ok;
}

// Works on the member logPath, so it belongs after the settings have been committed. The refusal
// comes before the question, so nobody is asked about overwriting something that would be turned
// down anyway.
bool LogDlg::ConfirmOverwrite(ShellOwner mainWindow) {
    // A pipe or a device is never a log file: a pipe would hold the run in
    // its open for good. (A folder is asked about, and then fails to open.)
    const std::filesystem::path path = Files::NativePath(logPath);
    if (CheckOutputPath(path, {}, true) == OutputProblem::NotRegular) {
        shell.ShowMessageBox({mainWindow, "Data Logging",
                              "'" + path.string() + "' is not a regular file\nThe logging run was not started.",
                              ShellButtons::Ok, ShellIcon::Error});
        return false;
    }
    if (!Files::Attributes(logPath)) return true;
    MessageBoxRequest box;
    box.owner = mainWindow;
    box.title = "File Exists";
    box.text = "Warning you are about to overwrite an existing log file.\nDo you wish to continue?";
    box.buttons = ShellButtons::OkCancel;
    // Any answer other than Ok counts as a no.
    return shell.ShowMessageBox(box) == ShellAnswer::Ok;
}

void LogDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Refilling the fields then would throw away what the user has typed.
    if (!event->spontaneous()) OnInitDialog();
}

// Puts the members back into the fields, which drops entries left over from a cancelled round.
void LogDlg::OnInitDialog() {
    periodEdit->SetValue(samplePeriod);
    pointsEdit->SetValue(pointCount);
    hoursEdit->SetValue(hours);
    minutesEdit->SetValue(minutes);
    secondsEdit->SetValue(seconds);
    // The member itself moves on to the new name, not just the text shown, so the name stays even
    // if the user cancels.
    logPath = Files::WidePath(NextFreeName(Files::NativePath(logPath)));
    pathEdit->setText(ToQString(logPath));
    // A mode that is neither (a damaged preferences file) counts as points.
    const bool timeMode = durationMode == kTimeMode;
    modeGroup->button(timeMode ? kTimeMode : kPointsMode)->setChecked(true);
    // setChecked emits no clicked signal, so neither mode handler runs and the fields must be
    // switched here.
    EnableDurationFields(timeMode);
    activateWindow();
}

// Only the chosen mode's fields can be edited; the others keep their values. The sample period
// stays enabled because both modes use it.
void LogDlg::EnableDurationFields(bool timeMode) {
    pointsEdit->setEnabled(!timeMode);
    for (LongEdit* edit : {hoursEdit, minutesEdit, secondsEdit}) edit->setEnabled(timeMode);
}

void LogDlg::OnPointsMode() {
    EnableDurationFields(false);
}

void LogDlg::OnTimeMode() {
    EnableDurationFields(true);
}

// A chosen file goes into logPath at once, without waiting for Start Logging, so cancelling the
// dialog afterwards does not undo it.
void LogDlg::OnBrowse() {
    FileDialogRequest request;
    request.owner = ShellOwner{static_cast<QWidget*>(this)};
    request.defaultExtension = "adc";
    request.filter = "ADC Files (*.adc)|*.adc|All Files (*.*)|*.*||";
    const std::filesystem::path current = Files::NativePath(logPath);
    request.initialName = NextFreeName(current).string();
    request.initialFolder = Files::DialogFolder(current);
    // Cancelling the file dialog gives no value and leaves both the path and its field as they
    // were.
    if (const auto chosen = shell.SaveFileDialog(request)) {
        const std::wstring path = QString::fromStdString(*chosen).toStdWString();
        if (!AcceptablePath(path)) return;
        logPath = path;
        pathEdit->setText(ToQString(logPath));
    }
}

// The pointer to the logPath member tells the table which preference's rule to apply. Nothing is
// stored here; both callers write logPath only after a true result.
bool LogDlg::AcceptablePath(const std::wstring& path) {
    const auto problem = PreferenceTable::PathProblem(&Preferences::logPath, path);
    if (problem) {
        Warn("The log file's path cannot be kept in the preferences: " + *problem +
             ".\nPlease choose another name or folder.");
        pathEdit->setFocus();
    }
    return !problem;
}

void LogDlg::Warn(const std::string& text) {
    MessageBoxRequest box;
    box.owner = ShellOwner{static_cast<QWidget*>(this)};
    box.title = "Data Logging";
    box.text = text;
    box.icon = ShellIcon::Warning;
    shell.ShowMessageBox(box);
}

// The order matters: validate the fields, test the timed count, test the path, and only then write
// the members. Each early return leaves the dialog open with the cursor in the field to correct.
void LogDlg::OnStartLogging() {
    // A shortcut can confirm while a field still has the focus and an
    // unchecked entry.
    for (LongEdit* edit : {periodEdit, pointsEdit, hoursEdit, minutesEdit, secondsEdit}) edit->Validate();
    const bool timeMode = modeGroup->checkedId() == kTimeMode;
    const LogDuration duration{hoursEdit->Value(), minutesEdit->Value(), secondsEdit->Value()};
    // Computed in both modes but read only in time mode, so an empty result does not hold up a run
    // by points.
    const auto timedPoints = duration.Points(periodEdit->Value());
    if (timeMode && !timedPoints) {
        // With no time between samples, a time says nothing about how many
        // to take; the settings stay as they were until the user decides.
        Warn("A sample period of 0 ms logs as fast as the controller answers, so a logging time gives no "
             "number of points.\nPlease enter a sample period of at least 1 ms, or log a number of points.");
        periodEdit->setFocus();
        return;
    }
    // The value can be read here because time mode without one has already returned, and in points
    // mode the first operand stops the test.
    if (timeMode && *timedPoints > LogDuration::kMostPoints) {
        // Anything longer would be cut short when the count comes back from
        // the preferences, so the dialog says so now.
        Warn("This logging time gives " + std::to_string(*timedPoints) + " points at the sample period; at most " +
             std::to_string(LogDuration::kMostPoints) +
             " points can be logged.\nPlease enter a shorter time or a longer sample period.");
        hoursEdit->setFocus();
        return;
    }
    // The path is remembered for the next start, and must come back as it is.
    const std::wstring path = Files::AbsolutePath(pathEdit->text().toStdWString());
    if (!AcceptablePath(path)) return;
    // From here on nothing can fail. The time is stored in points mode too, taken from the
    // disabled fields, so it reappears at the next opening.
    hours = duration.hours;
    minutes = duration.minutes;
    seconds = duration.seconds;
    samplePeriod = periodEdit->Value();
    durationMode = timeMode ? kTimeMode : kPointsMode;
    // In time mode the points field is ignored and the computed count, by now at most kMostPoints,
    // takes its place.
    pointCount = timeMode ? *timedPoints : pointsEdit->Value();
    logPath = path;
    accept();
}

}  // namespace tz4870
