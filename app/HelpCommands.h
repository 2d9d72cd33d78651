#pragma once

#include <string>

#include "app/AppSettings.h"

class QWidget;

namespace tz4870 {

class DisplayTimer;
class Shell;

// The Help menu: the manual and the product page open in the user's browser,
// and the About box.
class HelpCommands {
  public:
    // Boxes are owned by `window`; the About box pauses `timer`.
    HelpCommands(Shell& shell, QWidget& window, DisplayTimer& timer, const AppSettings& settings)
        : shell(shell), window(window), timer(timer), settings(settings) {}

    // The manual is looked for from `appFolder`, the folder of the program.
    void OnHelpContents(const std::string& appFolder);
    void OnProductPage(const std::string& partName);
    void OnAbout();

  private:
    void OpenInBrowser(const std::string& url, const char* caption);

    Shell& shell;
    QWidget& window;
    DisplayTimer& timer;
    const AppSettings& settings;
};

}  // namespace tz4870
