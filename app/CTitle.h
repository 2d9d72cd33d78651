#pragma once

#include <QString>
#include <QWidget>
#include <string>

class QFont;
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
    // `source`, a part of `detail` (a file's name), is what gives way in the
    // middle when the whole does not fit the box.
    void SetStatusText(const std::wstring& text, const std::wstring& detail = {},
                       const std::wstring& source = {});
    // The status line as the box shows it at `dpiY`: whole, or with the
    // source's middle elided and the font a little smaller, so that the
    // line is never cut off.
    struct ShownLine {
        QString text;
        int points = 14;
    };
    ShownLine ShownStatus(int dpiY) const;

    // Draws the whole control into `painter`, whose device has the control's
    // size; `dpiY` scales the name font as the screen's resolution does.
    void DrawItem(QPainter& painter, int dpiY) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    static QFont StatusFont(int dpiY, int points);

    std::wstring nameText = L"NoDevice";
    std::wstring statusText;
    std::wstring detailText;
    std::wstring sourceText;
};

}  // namespace tz4870
