/*
 * Edits four settings in a dialog that can be shown again and again. The constructor builds the
 * controls and their limits once; each showing copies the members into the controls, and OK checks
 * the fields and copies them back. Cancel writes nothing, so the next showing starts from the
 * members again. TakeSettings changes only the members, so its values appear at the next showing.
 */
#include "ui/COptionsDlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include "acquisition/DataCapture.h"
#include "prefs/Preferences.h"
#include "ui/ControlId.h"
#include "ui/DialogTemplate.h"
#include "ui/LongEdit.h"
#include "ui/SpinControl.h"

namespace tz4870 {

namespace {

// The spin takes the right end of its field's place, as an attached up-down
// control does.
constexpr int kSpinWidth = 10;

}  // namespace

COptionsDlg::COptionsDlg(QWidget* parent) : QDialog(parent) {
    const DialogUnits units = SetUpDialogFrame(*this, QStringLiteral("Options"), 172, 116);

    auto* ok = Place(units, new QPushButton(QStringLiteral("OK"), this), 1, 29, 96, 50, 14);
    ok->setDefault(true);
    auto* cancel = Place(units, new QPushButton(QStringLiteral("Cancel"), this), 2, 93, 96, 50, 14);
    Place(units, new QLabel(QStringLiteral("# Samps RMS Noise Calc"), this), 0, 7, 7, 88, 8);
    // Field and spin share 54 units: the field covers 7 to 51 and the spin 51 to 61.
    rmsCountEdit = Place(units, new LongEdit(this), kRmsCountId, 7, 17, 54 - kSpinWidth, 14);
    rmsSpin = Place(units, new SpinControl(this), kRmsSpinId, 61 - kSpinWidth, 17, kSpinWidth, 14);
    Place(units, new QLabel(QStringLiteral("# Samps Displayed"), this), 0, 7, 37, 88, 8);
    sampleCountEdit = Place(units, new LongEdit(this), kSampleCountId, 7, 47, 54 - kSpinWidth, 14);
    samplesSpin = Place(units, new SpinControl(this), kSamplesSpinId, 61 - kSpinWidth, 47, kSpinWidth, 14);
    Place(units, new QGroupBox(QStringLiteral("Display Units"), this), 0, 97, 7, 70, 50);
    unitsGroup = new QButtonGroup(this);
    const struct {
        int id;
        const char* text;
        int y;
    } radios[] = {{kVoltsId, "Volts (nominal)", 19}, {kCountsId, "ADC Counts", 31}, {kPpmId, "PPM", 43}};
    for (const auto& radio : radios) {
        // The group uses the control identifiers as button ids, so checkedId() can be stored in
        // unitsChoice as it is.
        unitsGroup->addButton(Place(units, new QRadioButton(QString::fromLatin1(radio.text), this), radio.id,
                                    102, radio.y, 62, 10),
                              radio.id);
    }
    Place(units, new QLabel(QStringLiteral("Read-ahead (commands)"), this), 0, 7, 67, 88, 8);
    readAheadEdit = Place(units, new LongEdit(this), kReadAheadId, 7, 77, 54, 14);

    rmsCountEdit->SetRange(2, 256);
    rmsCountEdit->SetPowersOfTwo(true);
    sampleCountEdit->SetRange(100, 30000);
    readAheadEdit->SetRange(1, DataCapture::kMaxReadAhead);
    for (LongEdit* edit : {rmsCountEdit, sampleCountEdit, readAheadEdit}) edit->SetDigitsOnly(true);
    rmsSpin->SetBuddy(rmsCountEdit);
    samplesSpin->SetBuddy(sampleCountEdit);

    connect(ok, &QPushButton::clicked, this, &COptionsDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void COptionsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window;
    // filling the controls then would wipe out entries not yet confirmed.
    if (!event->spontaneous()) OnInitDialog();
}

void COptionsDlg::OnInitDialog() {
    if (QAbstractButton* radio = unitsGroup->button(unitsChoice)) {
        radio->setChecked(true);
    } else {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted to
        // clear them all when unitsChoice matches none.
        unitsGroup->setExclusive(false);
        for (QAbstractButton* button : unitsGroup->buttons()) button->setChecked(false);
        unitsGroup->setExclusive(true);
    }
    rmsSpin->SetRange(2, 256);
    rmsSpin->SetPos(rmsSamples);
    rmsCountEdit->SetValue(rmsSamples);
    // With the buddy set, a spin step is checked as soon as it reaches the text: from 64 up to 65
    // becomes 128, and from 128 down to 127 becomes 64.
    rmsCountEdit->SetSpinBuddy(rmsSpin);
    samplesSpin->SetRange(100, 30000);
    samplesSpin->SetPos(sampleCount);
    sampleCountEdit->SetValue(sampleCount);
    readAheadEdit->SetValue(readAhead);
    activateWindow();
}

void COptionsDlg::TakeSettings(const Preferences& preferences) {
    unitsChoice = preferences.unitsChoice;
    rmsSamples = preferences.rmsSamples;
    sampleCount = preferences.sampleCount;
    readAhead = preferences.readAhead;
}

void COptionsDlg::KeepSettings(Preferences& preferences) const {
    preferences.unitsChoice = unitsChoice;
    preferences.rmsSamples = rmsSamples;
    preferences.sampleCount = sampleCount;
    preferences.readAhead = readAhead;
}

void COptionsDlg::OnOK() {
    // Enter can confirm while a field still holds an unchecked entry. An empty field counts as 0,
    // which lies below all three ranges, and ends up at its minimum.
    for (LongEdit* edit : {rmsCountEdit, sampleCountEdit, readAheadEdit}) edit->Validate();
    // With no button checked the id is -1 and the earlier unitsChoice stays, even one that no
    // button stands for.
    if (const int checked = unitsGroup->checkedId(); checked != -1) unitsChoice = checked;
    rmsSamples = LongEdit::Parse(rmsCountEdit->text()).value_or(rmsSamples);
    sampleCount = LongEdit::Parse(sampleCountEdit->text()).value_or(sampleCount);
    readAhead = LongEdit::Parse(readAheadEdit->text()).value_or(readAhead);
    accept();
}

}  // namespace tz4870
