/*
 * Finds the user's folders and wraps file operations on wide paths, which become UTF-8 on their
 * way to the system. The lookups build on each other: the home folder leads to the configuration
 * folder, whose user-dirs.dirs names the desktop, and the default files folder falls back from
 * desktop to home. Nothing is kept between calls, so a changed environment shows at the next one.
 * The std::filesystem queries that touch the disk take an error_code, so that a failure ends in a
 * fallback or a plain result.
 */
#include "platform/files/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/text/Utf8.h"

namespace tz4870 {

namespace fs = std::filesystem;

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit, hence the fixed size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry; only a null `found` tells that case
    // apart.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        // pw_dir points into `buffer`, so it must be copied into the returned string before the
        // buffer goes.
        return found->pw_dir;
    }
    return {};
}

std::string ConfigFolder(const std::string& home) {
    const std::string configHome = Environment("XDG_CONFIG_HOME");
    // Relative values are invalid by the base-directory rules and must be ignored.
    if (!configHome.empty() && configHome.front() == '/') return configHome;
    return home.empty() ? std::string() : home + "/.config";
}

// XDG_DESKTOP_DIR="$HOME/Desktop" as xdg-user-dirs writes it: a quoted value
// that is either absolute or starts with $HOME, with shell backslash escapes.
std::string DesktopFromUserDirs(const std::string& configFolder, const std::string& home) {
    if (configFolder.empty()) return {};
    std::ifstream file(configFolder + "/user-dirs.dirs");
    const std::string prefix = "XDG_DESKTOP_DIR=\"";
    std::string found;
    std::string line;
    // The last usable line wins, as it would if a shell read the file; a file that cannot be
    // opened yields no lines and so the empty text.
    while (std::getline(file, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0) continue;
        std::string value;
        bool closed = false;
        for (std::size_t i = start + prefix.size(); i < line.size(); ++i) {
            // The escaped character is taken as it is, so \" adds a quote instead of ending the
            // value.
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (!closed) continue;
        // The name must end after $HOME: with home /home/u, "$HOME/Desk" gives /home/u/Desk, while
        // "$HOMEDIR/Desk" is skipped.
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            found = home + value.substr(5);
        } else if (!value.empty() && value.front() == '/') {
            found = value;
        }
    }
    return found;
}

// The root "/" becomes the empty text, which is how DefaultFilesFolder keeps from ever returning
// it.
std::wstring WithoutTrailingSeparators(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return WideFromUtf8(path);
}

}  // namespace

std::wstring Files::AppDataFolder() {
    const std::string appData = Environment("APPDATA");
    if (!appData.empty()) return WideFromUtf8(appData);
    return WideFromUtf8(ConfigFolder(HomeFolder()));
}

std::wstring Files::DesktopFolder() {
    const std::string home = HomeFolder();
    std::string desktop = DesktopFromUserDirs(ConfigFolder(home), home);
    // Only a missing setting leads to ~/Desktop; a configured folder that does not exist ends in
    // the empty text below.
    if (desktop.empty() && !home.empty()) desktop = home + "/Desktop";
    std::error_code error;
    if (desktop.empty() || !fs::is_directory(desktop, error)) return {};
    return WithoutTrailingSeparators(desktop);
}

std::wstring Files::DefaultFilesFolder() {
    const std::wstring desktop = DesktopFolder();
    if (!desktop.empty()) return desktop;
    const std::string home = HomeFolder();
    std::error_code error;
    if (home.empty() || !fs::is_directory(home, error)) return {};
    return WithoutTrailingSeparators(home);
}

std::wstring Files::AbsolutePath(const std::wstring& path) {
    if (path.empty()) return path;
    const fs::path native = NativePath(path);
    if (native.is_absolute()) return path;
    std::error_code error;
    const fs::path absolute = fs::absolute(native, error);
    // Dots are resolved by text alone, without following links: ../c.txt in /a/b becomes /a/c.txt.
    return error ? path : WidePath(absolute.lexically_normal());
}

std::string Files::DialogFolder(const std::filesystem::path& lastPath) {
    std::error_code error;
    // A relative name counts from the current folder, as the numbering of
    // the name proposed with it does.
    const fs::path folder = (lastPath.is_relative() ? fs::absolute(lastPath, error) : lastPath).parent_path();
    if (!folder.empty() && fs::is_directory(folder, error)) return folder.string();
    return NativePath(DefaultFilesFolder()).string();
}

std::optional<FileAttributes> Files::Attributes(const std::wstring& path) {
    if (path.empty()) return std::nullopt;
    std::error_code error;
    const fs::path native = NativePath(path);
    fs::file_status status = fs::status(native, error);
    if (error || !fs::exists(status)) {
        // status follows links and finds nothing behind a dangling one; this second query looks at
        // the link itself.
        status = fs::symlink_status(native, error);
        if (error || !fs::exists(status)) return std::nullopt;
    }
    FileAttributes attributes;
    attributes.folder = fs::is_directory(status);
    // Only the owner's write bit counts, not whether this process may write: mode 0444 is
    // read-only, 0644 is not.
    attributes.readOnly = (status.permissions() & fs::perms::owner_write) == fs::perms::none;
    return attributes;
}

bool Files::CreateFolder(const std::wstring& path) {
    if (path.empty()) return false;
    std::error_code error;
    const fs::path native = NativePath(path);
    fs::create_directories(native, error);
    // create_directories returns false for a folder that was already there, so the outcome is
    // asked from the disk instead.
    return fs::is_directory(native, error);
}

bool Files::RemoveFile(const std::wstring& path) {
    std::error_code error;
    const fs::path native = NativePath(path);
    // fs::remove would delete an empty folder too. The link itself is examined, so a link to a
    // folder can still be removed.
    if (fs::is_directory(fs::symlink_status(native, error))) return false;
    return fs::remove(native, error) && !error;
}

bool Files::ReplaceFile(const std::wstring& source, const std::wstring& target) {
    const std::string from = Utf8FromWide(source);
    const std::string to = Utf8FromWide(target);
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The contents must reach the disk before the rename, or a crash could leave the target's name
    // on incomplete data.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || ::rename(from.c_str(), to.c_str()) != 0) return false;
    // The rename itself lives in the folder; without this a power cut could
    // still bring back the old entry.
    const std::string folder = fs::path(to).parent_path().string();
    // A bare file name has an empty parent, which stands for the current folder.
    const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    // The target is already replaced here, so a failure to sync the folder does not change the
    // result.
    return true;
}

fs::path Files::NativePath(const std::wstring& path) {
    return fs::path(Utf8FromWide(path));
}

std::wstring Files::WidePath(const fs::path& path) {
    return WideFromUtf8(path.string());
}

}  // namespace tz4870
