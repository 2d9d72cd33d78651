#pragma once

#include <QWidget>
#include <string>

class QPainter;

namespace tz4870 {

// The large part name at the top left and the status line in a white box
// beside it. Drawn by the control itself, like an owner-drawn static.
class CTitle : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kControlId = 1031;

    explicit CTitle(QWidget* parent);

    const std::wstring& NameText() const { return nameText; }
    const std::wstring& StatusText() const { return statusText; }
    // What the box shows after the status line: the noise in the unit and
    // where the samples come from.
    const std::wstring& DetailText() const { return detailText; }
    void SetNameText(const std::wstring& text);
    void SetStatusText(const std::wstring& text, const std::wstring& detail = {});

    // Draws the whole control into `painter`, whose device has the control's
    // size; `dpiY` scales the name font as the screen's resolution does.
    void DrawItem(QPainter& painter, int dpiY) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::wstring nameText = L"NoDevice";
    std::wstring statusText;
    std::wstring detailText;
};

}  // namespace tz4870
