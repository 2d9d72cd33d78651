/*
 * Steps a number shown in a separate text field, from two stacked arrow buttons or the field's own
 * Up and Down keys. Both routes end in StepBy, which prefers the field's text to the stored
 * position, so typed edits count without being reported here. SetBuddy moves the key filter from
 * one field to the next.
 */
#include "ui/SpinControl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "ui/LongEdit.h"

namespace tz4870 {

SpinControl::SpinControl(QWidget* parent)
    : QWidget(parent), up(new QToolButton(this)), down(new QToolButton(this)) {
    for (QToolButton* arrow : {up, down}) {
        arrow->setArrowType(arrow == up ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        // Clicking an arrow must leave the focus in the field, as the field
        // is checked when it loses the focus.
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    connect(up, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(down, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

void SpinControl::SetBuddy(QLineEdit* newBuddy) {
    if (buddy) buddy->removeEventFilter(this);
    buddy = newBuddy;
    if (buddy) buddy->installEventFilter(this);
}

// The minimum must not exceed the maximum, as std::clamp requires. The stored position is not
// clamped again until the next SetPos or StepBy.
void SpinControl::SetRange(std::int32_t newMinimum, std::int32_t newMaximum) {
    minimum = newMinimum;
    maximum = newMaximum;
}

// Leaves the field's text alone, so a number already there still decides where the next step
// starts.
void SpinControl::SetPos(std::int32_t newPosition) {
    position = std::clamp(newPosition, minimum, maximum);
}

void SpinControl::StepBy(std::int32_t delta) {
    std::int64_t start = position;
    if (buddy) {
        if (const auto shown = LongEdit::Parse(buddy->text())) start = *shown;
    }
    // The sum is taken in 64 bits, so 2147483647 + 1 is clamped rather than overflowing. With a
    // range of 0 to 100, a typed 250 stepped down gives 249, then 100.
    position = static_cast<std::int32_t>(std::clamp<std::int64_t>(start + delta, minimum, maximum));
    // The position is already the new one when the field hears of the change.
    if (buddy) buddy->setText(QString::number(position));
}

bool SpinControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            StepBy(key == Qt::Key_Up ? 1 : -1);
            // Consumes the key, so the field does not handle it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SpinControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    up->setGeometry(0, 0, width(), half);
    // The lower arrow takes the odd pixel: a height of 25 splits into 12 and 13.
    down->setGeometry(0, half, width(), height() - half);
}

}  // namespace tz4870
