/*
 * Lays out a fixed-size About box whose child widgets belong to the dialog, so Qt deletes them
 * with it. Positions are in dialog units derived from the dialog's font, and OK closes the box
 * through accept.
 */
#include "app/CAboutDlg.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "ui/DialogUnits.h"
#include "ui/ProgramResources.h"

namespace tz4870 {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The font must be settled before the units are built from it, or text and layout would scale
    // differently.
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    setFont(dialogFont);
    const DialogUnits units(dialogFont);
    setFixedSize(units.X(170), units.Y(62));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    const QRect iconRect = units.Rect(14, 14, 20, 20);
    icon->setGeometry(iconRect);
    icon->setPixmap(ProgramIcon(128).pixmap(iconRect.size()));

    auto* version = new QLabel(QString::fromUtf8(kVersionText), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setGeometry(units.Rect(42, 14, 114, 8));

    auto* notice = new QLabel(QString::fromUtf8(kNoticeText), this);
    notice->setObjectName(QStringLiteral("aboutNotice"));
    notice->setGeometry(units.Rect(42, 26, 114, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("aboutOk"));
    // Ends at 163 of 170 across and 55 of 62 down, leaving 7 units at both edges.
    ok->setGeometry(units.Rect(113, 41, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace tz4870
