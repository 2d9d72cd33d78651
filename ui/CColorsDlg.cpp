/*
 * Lets the user set four plot colours, by a ready scheme or one at a time. EditColors copies the
 * caller's colours into a dialog, runs it through the shell and copies them back only on OK. While
 * it is open, UseScheme and PickColor change the dialog's own colours and then rebuild the
 * brushes, from which the swatches are painted. Several arrays run in parallel here in the order
 * background, axes, data, printing, and have to keep it.
 */
#include "ui/CColorsDlg.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include "ui/ColorSwatch.h"
#include "ui/ControlId.h"
#include "ui/DialogTemplate.h"
#include "platform/shell/Shell.h"

namespace tz4870 {

namespace {

// All four have to match: a single differing colour makes the set a custom one.
bool SameColors(const CColorsDlg::Scheme& scheme, const CColorsDlg& dialog) {
    return dialog.backColor.value == scheme.back.value && dialog.axesColor.value == scheme.axes.value &&
           dialog.plotColor.value == scheme.plot.value && dialog.printColor.value == scheme.print.value;
}

QBrush BrushOf(const Color& color) {
    return QBrush(QColor(color.r, color.g, color.b));
}

}  // namespace

// Builds and connects the controls only. The colours are not known yet, so the choice of radio
// button waits for OnInitDialog.
CColorsDlg::CColorsDlg(Shell& dialogShell, QWidget* parent) : QDialog(parent), shell(dialogShell) {
    const DialogUnits units = SetUpDialogFrame(*this, QStringLiteral("Choose Color Scheme"), 197, 114);

    auto* defaultScheme = Place(units, new QRadioButton(QStringLiteral("Default Color Scheme"), this),
                                kDefaultSchemeId, 11, 8, 85, 10);
    auto* lightScheme = Place(units, new QRadioButton(QStringLiteral("Light Color Scheme"), this),
                              kLightSchemeId, 11, 21, 85, 10);
    auto* customScheme = Place(units, new QRadioButton(QStringLiteral("Custom Color Scheme"), this),
                               kCustomSchemeId, 11, 34, 85, 10);
    // A frame only: it overlaps the last radio button and must not take its
    // clicks.
    Place(units, new QGroupBox(this), 1035, 7, 41, 183, 48)->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The index of a row also picks the swatch, the control ids and the colour. The button has its
    // own y because the last one sits at 68 beside a swatch at 69.
    const struct {
        int x, y;
        const char* text;
        int buttonY;
    } rows[] = {{13, 51, "Background", 51}, {13, 69, "Axes", 69}, {99, 51, "Data", 51}, {99, 69, "Data (Printing)", 68}};
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        swatches[i] = Place(units, new ColorSwatch(this), kSwatchIds[i], rows[i].x, rows[i].y, 21, 14);
        // A swatch at x 13 is 21 wide and ends at 34; its button starts at 39 and ends at 94,
        // short of the second column at 99.
        colorButtons[i] = Place(units, new QPushButton(QString::fromLatin1(rows[i].text), this),
                                kColorButtonIds[i], rows[i].x + 26, rows[i].buttonY, 55, 14);
    }

    auto* ok = Place(units, new QPushButton(QStringLiteral("OK"), this), 1, 48, 93, 50, 14);
    ok->setDefault(true);
    auto* cancel = Place(units, new QPushButton(QStringLiteral("Cancel"), this), 2, 102, 93, 50, 14);

    // Connected to clicked, not toggled: setChecked in OnInitDialog emits no clicked, so opening
    // the dialog cannot overwrite the colours it was given.
    connect(defaultScheme, &QRadioButton::clicked, this, [this] { UseScheme(kDefaultScheme); });
    connect(lightScheme, &QRadioButton::clicked, this, [this] { UseScheme(kLightScheme); });
    // Picking the custom scheme changes no colour; editing starts from those now shown.
    connect(customScheme, &QRadioButton::clicked, this, [this] { EnableColorButtons(true); });
    Color* colors[] = {&backColor, &axesColor, &plotColor, &printColor};
    for (std::size_t i = 0; i < colorButtons.size(); ++i) {
        // The lambda copies the pointer out of the local array; it points at a member, which lives
        // as long as the dialog.
        connect(colorButtons[i], &QPushButton::clicked, this,
                [this, color = colors[i]] { PickColor(*color); });
    }
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns false and leaves all four references untouched unless the result is Ok. The parameters
// run plot, print, back, axes, unlike the arrays in this class, and all are of one type, so a
// swapped pair would still compile.
bool CColorsDlg::EditColors(Shell& shell, QWidget* owner, Color& plot, Color& print, Color& back,
                            Color& axes) {
    CColorsDlg dialog(shell, owner);
    dialog.plotColor = plot;
    dialog.printColor = print;
    dialog.backColor = back;
    dialog.axesColor = axes;
    const DialogResult result = shell.RunModal("CColorsDlg", [&dialog] {
        return dialog.exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
    });
    if (result != DialogResult::Ok) return false;
    plot = dialog.plotColor;
    print = dialog.printColor;
    back = dialog.backColor;
    axes = dialog.axesColor;
    return true;
}

void CColorsDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored.
    // Running the set-up again then would move the choice from Custom back to Default if the
    // colours still equalled that scheme.
    if (!event->spontaneous()) OnInitDialog();
}

void CColorsDlg::OnInitDialog() {
    RebuildBrushes();
    // Custom is the answer when neither ready scheme matches; only then do the colour buttons
    // start enabled.
    int scheme = kCustomSchemeId;
    if (SameColors(kDefaultScheme, *this)) {
        scheme = kDefaultSchemeId;
    } else if (SameColors(kLightScheme, *this)) {
        scheme = kLightSchemeId;
    }
    FindControl<QRadioButton>(this, scheme)->setChecked(true);
    EnableColorButtons(scheme == kCustomSchemeId);
    activateWindow();
}

// The colours are assigned before the brushes are rebuilt, since the brushes are made from them.
void CColorsDlg::UseScheme(const Scheme& scheme) {
    EnableColorButtons(false);
    backColor = scheme.back;
    axesColor = scheme.axes;
    plotColor = scheme.plot;
    printColor = scheme.print;
    RebuildBrushes();
    update();
}

// color refers to one of the dialog's four members, so RebuildBrushes sees the new value. A
// cancelled picker leaves it as it was.
void CColorsDlg::PickColor(Color& color) {
    // The picker opens on black and without an owner, as it always has.
    if (const auto chosen = shell.PickColor(ShellOwner{}, 0)) {
        color = Color::FromValue(*chosen);
        RebuildBrushes();
    }
    update();
}

void CColorsDlg::EnableColorButtons(bool enable) {
    for (QPushButton* button : colorButtons) button->setEnabled(enable);
}

// The swatches hold brushes, not references to the colours, so any change to a colour has to be
// followed by this call to become visible.
void CColorsDlg::RebuildBrushes() {
    const Color* colors[] = {&backColor, &axesColor, &plotColor, &printColor};
    for (std::size_t i = 0; i < brushes.size(); ++i) {
        brushes[i] = BrushOf(*colors[i]);
        swatches[i]->SetBrush(brushes[i]);
    }
}

}  // namespace tz4870
