#pragma once

#include <QDialog>

#include "mqtt/PublishOptions.h"

class QCheckBox;
class QLineEdit;

namespace tz4870 {

class Shell;

// Tools > Publishing: the broker's address, the optional CA and password
// files, and whether the window publishes. No password is typed here: a field
// for it would keep it where others can read it.
class PublishingDlg : public QDialog {
    Q_OBJECT

  public:
    explicit PublishingDlg(QWidget* parent = nullptr);

    // Runs the dialog on copies; on OK writes them back and returns true,
    // otherwise changes nothing.
    static bool Edit(Shell& shell, QWidget* owner, bool& on, PublishOptions& options);

    QLineEdit* address = nullptr;
    QLineEdit* caFile = nullptr;
    QLineEdit* passwordFile = nullptr;
    QCheckBox* publish = nullptr;
};

}  // namespace tz4870
