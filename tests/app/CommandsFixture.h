#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/app/MainWindowFixture.h"
#include "tests/datafiles/TempFolder.h"

namespace tz4870 {

// The top of the source tree, for the files the program installs.
inline std::string SourceTree() {
    return TZ4870_SOURCE_DIR;
}

// A main window whose preferences live in a folder of the test's own: the
// window saves them when it closes, and the next test must not start from
// what this one chose.
class CommandsFixture : public MainWindowFixture {
  protected:
    void SetUp() override {
        const char* before = std::getenv("APPDATA");
        savedAppData = before != nullptr ? before : "";
        setenv("APPDATA", (folder / "appdata").c_str(), 1);
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        setenv("APPDATA", savedAppData.c_str(), 1);
    }

    std::filesystem::path PrefsFile() const {
        return folder / "appdata" / "VRL" / "tz4870" / "user_preferences.txt";
    }

    TempFolder folder;

  private:
    std::string savedAppData;
};

}  // namespace tz4870
