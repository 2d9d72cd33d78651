#pragma once

#include <QBrush>
#include <QDialog>
#include <array>

#include "plot/Color.h"

class QPushButton;

namespace tz4870 {

class ColorSwatch;
class Shell;

// Chooses the four plot colours from the Default or the Light scheme, or one
// by one with the colour picker (Custom). The scheme is not stored: it is
// recognised from the colours each time the dialog opens.
class CColorsDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kTemplateId = 135;
    static constexpr int kDefaultSchemeId = 1032;
    static constexpr int kLightSchemeId = 1033;
    static constexpr int kCustomSchemeId = 1034;
    // The buttons that choose each colour and the swatches that show it:
    // background, axes, data, data when printed.
    static constexpr int kColorButtonIds[] = {1016, 1018, 1021, 1022};
    static constexpr int kSwatchIds[] = {1023, 1024, 1027, 1030};

    // Background, axes, data on screen, data on paper.
    struct Scheme {
        Color back;
        Color axes;
        Color plot;
        Color print;
    };
    static constexpr Scheme kDefaultScheme{Color(0, 0, 0), Color(128, 128, 128), Color(0, 255, 255),
                                           Color(0, 32, 96)};
    static constexpr Scheme kLightScheme{Color(192, 192, 192), Color(0, 0, 0), Color(0, 32, 96),
                                         Color(0, 32, 96)};

    // The picker is opened through the shell.
    CColorsDlg(Shell& shell, QWidget* parent = nullptr);

    // Runs the dialog on copies of the four colours; on OK writes them all
    // back and returns true, otherwise changes nothing.
    static bool EditColors(Shell& shell, QWidget* owner, Color& plot, Color& print, Color& back, Color& axes);

    Color backColor;
    Color axesColor;
    Color plotColor;
    Color printColor;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void OnInitDialog();
    void UseScheme(const Scheme& scheme);
    void PickColor(Color& color);
    void EnableColorButtons(bool enable);
    // The swatches paint with these; rebuilt whenever a colour changes.
    void RebuildBrushes();

    Shell& shell;
    std::array<QBrush, 4> brushes;
    std::array<ColorSwatch*, 4> swatches{};
    std::array<QPushButton*, 4> colorButtons{};
};

}  // namespace tz4870
