#pragma once

#include <QWidget>
#include <functional>

namespace tz4870 {

// The strip between the plots and the analysis area that the user drags to
// share the room between them; it reports how far the pointer has moved
// along its axis since the press.
class DockHandle : public QWidget {
  public:
    using DragSink = std::function<void(int movedBy)>;

    DockHandle(QWidget* parent, DragSink sink);
    // Dragged left and right (beside the plots) or up and down (below them).
    void SetVertical(bool vertical);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    int Along(const QPointF& global) const;

    DragSink sink;
    bool vertical = true;
    int pressedAt = 0;
};

}  // namespace tz4870
