#pragma once

#include <QDialog>
#include <QString>

#include "ui/ControlId.h"
#include "ui/DialogUnits.h"

namespace tz4870 {

// The program's dialogs are laid out like dialog templates: an 8-point
// dialog font, a fixed size and every control at a rectangle, all in dialog
// units of that font.
inline DialogUnits SetUpDialogFrame(QDialog& dialog, const QString& title, int width, int height) {
    dialog.setWindowTitle(title);
    QFont dialogFont = dialog.font();
    dialogFont.setPointSize(8);
    dialog.setFont(dialogFont);
    const DialogUnits units(dialogFont);
    dialog.setFixedSize(units.X(width), units.Y(height));
    return units;
}

// Places a control at its template rectangle under its identifier (0: none).
template <typename T>
T* Place(const DialogUnits& units, T* control, int id, int x, int y, int width, int height) {
    if (id != 0) SetControlId(control, id);
    control->setGeometry(units.Rect(x, y, width, height));
    return control;
}

}  // namespace tz4870
