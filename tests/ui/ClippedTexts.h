#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <string>

#include "ui/ControlId.h"

namespace tz4870 {

// The controls of a dialog whose text does not fit their width in the
// dialog's own font, as "id:text". Push buttons count only their text and a
// small margin: the style's minimum button width is no clipping. Empty when
// every text fits.
inline std::string ClippedTexts(const QWidget& dialog) {
    QStringList clipped;
    for (QWidget* control : dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QString text;
        int needed = 0;
        if (auto* push = qobject_cast<QPushButton*>(control)) {
            text = push->text();
            needed = push->fontMetrics().horizontalAdvance(text) + 6;
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            text = button->text();
            needed = button->sizeHint().width();
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            text = label->text();
            needed = label->sizeHint().width();
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            text = group->title();
            needed = group->minimumSizeHint().width();
        }
        if (!text.isEmpty() && needed > control->width()) {
            clipped << QStringLiteral("%1:%2 needs %3, has %4")
                           .arg(ControlIdOf(control))
                           .arg(text)
                           .arg(needed)
                           .arg(control->width());
        }
    }
    return clipped.join(QStringLiteral("; ")).toStdString();
}

}  // namespace tz4870
