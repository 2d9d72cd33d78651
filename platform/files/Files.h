#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tz4870 {

// What the attribute query of Files reports for something that exists.
struct FileAttributes {
    bool folder = false;
    bool readOnly = false;
};

// The file-system seam. The program keeps its paths as wide strings (the
// preferences file stores them as UTF-16); on this platform they reach the
// system as UTF-8 bytes through NativePath. No call throws: each failure is
// reported by its result, because every caller either ignores it or turns it
// into a message of its own.
class Files {
  public:
    // APPDATA when it is set and not empty; otherwise the per-user
    // configuration folder (XDG_CONFIG_HOME when it is an absolute path, else
    // ~/.config); the empty text when there is no home folder either.
    static std::wstring AppDataFolder();

    // The user's desktop folder (XDG_DESKTOP_DIR of user-dirs.dirs, else
    // ~/Desktop), without a trailing separator; the empty text when there is
    // no such folder.
    static std::wstring DesktopFolder();
    // Where files go by default: the desktop folder, else the home folder
    // (never "/", which an ordinary user cannot write); empty only when
    // neither is known.
    static std::wstring DefaultFilesFolder();
    // The folder a file dialog opens in for `lastPath`: its folder while it
    // exists, else the default files folder.
    static std::string DialogFolder(const std::filesystem::path& lastPath);

    // Nothing when nothing exists at the path or it cannot be examined. A
    // symbolic link whose target is missing still counts as existing, since
    // creating a file at its path would write through the link.
    static std::optional<FileAttributes> Attributes(const std::wstring& path);

    // Creates the folder and any missing parents; true when the folder exists
    // afterwards.
    static bool CreateFolder(const std::wstring& path);

    // Removes a file (not a folder); false when nothing was removed.
    static bool RemoveFile(const std::wstring& path);

    // Moves a completely written file over target in one step, after forcing
    // its contents to disk, so that target is either the old file or the new
    // one even across a crash. Both must be in the same folder.
    static bool ReplaceFile(const std::wstring& source, const std::wstring& target);

    static std::filesystem::path NativePath(const std::wstring& path);
    static std::wstring WidePath(const std::filesystem::path& path);
    // A relative path resolved against the current folder, the one it was
    // given in (a name on the command line); absolute and empty ones as they
    // are. What is remembered must not move with the folder of a later run.
    static std::wstring AbsolutePath(const std::wstring& path);
};

}  // namespace tz4870
