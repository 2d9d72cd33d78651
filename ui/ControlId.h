#pragma once

#include <QString>
#include <QWidget>

namespace tz4870 {

// Every control of a dialog carries the numeric identifier its commands,
// preferences and tests know it by, as its object name "id<number>".
inline QString ControlName(int id) {
    return QStringLiteral("id%1").arg(id);
}

inline void SetControlId(QWidget* control, int id) {
    control->setObjectName(ControlName(id));
}

// 0 for a control without an identifier.
inline int ControlIdOf(const QWidget* control) {
    const QString name = control->objectName();
    return name.startsWith(QStringLiteral("id")) ? name.mid(2).toInt() : 0;
}

template <typename T = QWidget>
T* FindControl(const QWidget* dialog, int id) {
    return dialog->findChild<T*>(ControlName(id));
}

}  // namespace tz4870
