#pragma once

#include <QDialog>

class QLabel;

namespace tz4870 {

// The About box: program icon, name and version, a notice line and OK.
class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char* kCaption = "About tz4870";
    static constexpr const char* kVersionText = "tz4870, Version 1.1.2";
    static constexpr const char* kNoticeText = "Copyright \u00A9 tz4870 authors";

    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace tz4870
