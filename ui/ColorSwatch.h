#pragma once

#include <QAbstractButton>
#include <QBrush>

namespace tz4870 {

// A flat button that shows nothing but its brush: the sample beside each
// colour button of the colours dialog.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT

  public:
    explicit ColorSwatch(QWidget* parent = nullptr);

    void SetBrush(const QBrush& brush);
    const QBrush& Brush() const { return brush; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QBrush brush;
};

}  // namespace tz4870
