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
    // A warning about the samples on display, on its own line under the
    // status box, where the end of a long status line would not hide it;
    // empty for none.
    const std::wstring& NoticeText() const { return noticeText; }
    void SetNotice(const std::wstring& text);

    // Draws the whole control into `painter`, whose device has the control's
    // size; `dpiY` scales the name font as the screen's resolution does.
    void DrawItem(QPainter& painter, int dpiY) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::wstring nameText = L"NoDevice";
    std::wstring statusText;
    std::wstring detailText;
    std::wstring noticeText;
};

}  // namespace tz4870
