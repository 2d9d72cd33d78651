/*
 * Builds a small form for the publishing settings and runs it modally on behalf of a caller. The
 * constructor lays out the fields and wires the buttons; Edit makes one dialog per call, copies
 * the caller's values into the widgets, and reads them back only after an OK. The widgets are the
 * sole storage in between, so a cancel has nothing to undo.
 */
#include "ui/PublishingDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/shell/Shell.h"

namespace tz4870 {

PublishingDlg::PublishingDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Publishing"));
    setObjectName(QStringLiteral("PublishingDlg"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    address = new QLineEdit(this);
    address->setObjectName(QStringLiteral("address"));
    address->setPlaceholderText(QStringLiteral("mqtt://broker.lab/lab-a"));
    address->setMinimumWidth(320);
    caFile = new QLineEdit(this);
    caFile->setObjectName(QStringLiteral("caFile"));
    caFile->setPlaceholderText(QStringLiteral("the system's"));
    passwordFile = new QLineEdit(this);
    passwordFile->setObjectName(QStringLiteral("passwordFile"));
    passwordFile->setPlaceholderText(QStringLiteral("TZ4870_MQTT_PASSWORD"));
    form->addRow(QStringLiteral("&Broker address:"), address);
    form->addRow(QStringLiteral("&CA file (mqtts):"), caFile);
    // Alt+W rather than Alt+P, which the Publish check box below takes.
    form->addRow(QStringLiteral("Pass&word file:"), passwordFile);
    layout->addLayout(form);
    auto* note = new QLabel(
        QStringLiteral("The password is the first line of the password file, else TZ4870_MQTT_PASSWORD."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);
    publish = new QCheckBox(QStringLiteral("&Publish"), this);
    publish->setObjectName(QStringLiteral("publish"));
    layout->addWidget(publish);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool PublishingDlg::Edit(Shell& shell, QWidget* owner, bool& on, PublishOptions& options) {
    PublishingDlg dialog(owner);
    dialog.address->setText(QString::fromStdString(options.url));
    dialog.caFile->setText(QString::fromStdString(options.caFile));
    dialog.passwordFile->setText(QString::fromStdString(options.passwordFile));
    dialog.publish->setChecked(on);
    // The shell gets a callback instead of a finished result, and the callback refers to the
    // dialog on this stack frame, so it must not be kept beyond this call. Closing the window or
    // pressing Escape counts as Cancel too.
    const DialogResult result = shell.RunModal("PublishingDlg", [&dialog] {
        return dialog.exec() == QDialog::Accepted ? DialogResult::Ok : DialogResult::Cancel;
    });
    if (result != DialogResult::Ok) return false;
    // Blanks around an entry, as pasting tends to leave, are cut; blanks inside a path stay. An
    // empty field comes back as an empty string.
    options.url = dialog.address->text().trimmed().toStdString();
    options.caFile = dialog.caFile->text().trimmed().toStdString();
    options.passwordFile = dialog.passwordFile->text().trimmed().toStdString();
    on = dialog.publish->isChecked();
    return true;
}

}  // namespace tz4870
