#pragma once

#include <QWidget>
#include <cstdint>

class QLineEdit;
class QToolButton;

namespace tz4870 {

// An up-down pair of arrows beside an edit field. A step starts from the
// number in the field (or from the position when the field holds no number),
// moves by one within the range without wrapping, and writes the result back
// into the field as an integer; the field's own change notification then
// does whatever checking it needs. The Up and Down keys in the field step as
// the arrows do.
class SpinControl : public QWidget {
    Q_OBJECT

  public:
    explicit SpinControl(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* buddy);
    void SetRange(std::int32_t minimum, std::int32_t maximum);
    void SetPos(std::int32_t position);
    std::int32_t Pos() const { return position; }

    void StepBy(std::int32_t delta);

    QToolButton* UpArrow() const { return up; }
    QToolButton* DownArrow() const { return down; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* up;
    QToolButton* down;
    QLineEdit* buddy = nullptr;
    std::int32_t minimum = 0;
    std::int32_t maximum = 100;
    std::int32_t position = 0;
};

}  // namespace tz4870
