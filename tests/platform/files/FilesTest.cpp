/*
 * Checks Files on a POSIX system against a throwaway folder tree: which folders it picks from the
 * environment, what it answers for paths that exist or are missing, and how wide paths become
 * UTF-8. The fixture points HOME into that tree and unsets the other two variables, so a test sets
 * just the ones it is about and creates the folders it wants found. Many expected values pass
 * through Files::WidePath, so those comparisons rest on that conversion, which the last test pins
 * with literal text. The environment belongs to the whole process, so these tests cannot share it
 * across threads.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/files/Files.h"

namespace tz4870 {

namespace fs = std::filesystem;

namespace {

// Each test gets its own home folder and a clean set of the variables the
// seam reads; the previous values come back afterwards.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An unset variable is saved as nullopt, apart from one set to an empty string, so that
        // TearDown can bring back exactly the state it found.
        for (const char* name : {"APPDATA", "XDG_CONFIG_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
        // The process id and the test's name keep concurrent runs and tests apart; remove_all then
        // clears what an aborted run with the same id may have left.
        root = fs::temp_directory_path() / ("tz4870-files-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "home");
        setenv("HOME", (root / "home").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        fs::remove_all(root);
    }

    std::wstring Wide(const fs::path& path) const { return Files::WidePath(path); }
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path root;
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(FilesTest, AppDataFolderPrefersAppDataThenConfigFolder) {
    const std::string home = (root / "home").string();
    struct Case {
        const char* appData;
        const char* configHome;
        std::string expected;
    };
    // An empty APPDATA counts as unset, so the third row gives /srv/config. A relative
    // XDG_CONFIG_HOME is passed over: "relative/config" gives $HOME/.config. That folder is not
    // created here, so the answer does not depend on its being there.
    const Case cases[] = {
        {"/srv/appdata", nullptr, "/srv/appdata"},
        {"/srv/appdata", "/srv/config", "/srv/appdata"},
        {"", "/srv/config", "/srv/config"},
        {nullptr, "/srv/config", "/srv/config"},
        {nullptr, "relative/config", home + "/.config"},
        {nullptr, nullptr, home + "/.config"},
    };
    for (const Case& c : cases) {
        // Both variables are set or unset for each row, so nothing carries over from the row
        // before.
        c.appData ? setenv("APPDATA", c.appData, 1) : unsetenv("APPDATA");
        c.configHome ? setenv("XDG_CONFIG_HOME", c.configHome, 1) : unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(Files::AppDataFolder(), Wide(c.expected))
            << "APPDATA=" << (c.appData ? c.appData : "(unset)")
            << " XDG_CONFIG_HOME=" << (c.configHome ? c.configHome : "(unset)");
    }
}

TEST_F(FilesTest, DesktopFolderFollowsUserDirsAndFallsBackToHomeDesktop) {
    const fs::path home = root / "home";
    fs::create_directories(home / ".config");
    fs::create_directories(home / "Desktop");
    fs::create_directories(home / "Bureau");
    fs::create_directories(root / "elsewhere desk");
    struct Case {
        std::optional<std::string> userDirs;  // none: no user-dirs.dirs at all
        fs::path expected;
    };
    const Case cases[] = {
        {std::nullopt, home / "Desktop"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", home / "Desktop"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", home / "Bureau"},
        {"XDG_DESKTOP_DIR=\"$HOME/Bureau/\"\n", home / "Bureau"},
        {"XDG_DESKTOP_DIR=\"$HOME\"\n", home},
        {"XDG_DESKTOP_DIR=\"" + (root / "elsewhere\\ desk").string() + "\"\n", root / "elsewhere desk"},
        {"XDG_DESKTOP_DIR=\"Desktop-relative\"\n", home / "Desktop"},
        {"XDG_DESKTOP_DIR=\"$HOME/Missing\"\n", fs::path()},
    };
    for (const Case& c : cases) {
        // The old file goes first so that the row without one really finds none.
        fs::remove(home / ".config/user-dirs.dirs");
        if (c.userDirs) Write(home / ".config/user-dirs.dirs", *c.userDirs);
        EXPECT_EQ(Files::DesktopFolder(), Wide(c.expected)) << c.userDirs.value_or("(no user-dirs)");
    }
}

TEST_F(FilesTest, DesktopFolderIsEmptyWithoutOne) {
    EXPECT_EQ(Files::DesktopFolder(), L"");
}

// Without a desktop, files go to the home folder, never to "/"; dialogs open
// in the folder of the last file while it exists.
TEST_F(FilesTest, DefaultFilesAndDialogFoldersNeverFallToTheRoot) {
    const fs::path home = root / "home";
    // The fixture makes home without a Desktop folder, so the first answer has to be home itself;
    // once Desktop exists the same call prefers it.
    EXPECT_EQ(Files::DefaultFilesFolder(), Wide(home)) << "no desktop";
    fs::create_directories(home / "Desktop");
    EXPECT_EQ(Files::DefaultFilesFolder(), Wide(home / "Desktop"));

    // The folder "gone" is never made, so the second row falls back to the Desktop created above.
    // The third row does give "/", because the last file itself lay there.
    const struct {
        fs::path last;
        fs::path folder;
    } cases[] = {
        {home / "run_1.adc", home},
        {home / "gone" / "run_1.adc", home / "Desktop"},
        {"/TessaraModule_Data_1.adc", "/"},
        // A bare name counts from the current folder, as its numbering does.
        {"run_1.adc", fs::current_path()},
    };
    for (const auto& c : cases) EXPECT_EQ(Files::DialogFolder(c.last), c.folder.string()) << c.last;
}

TEST_F(FilesTest, AbsolutePathResolvesARelativeNameAgainstTheCurrentFolder) {
    EXPECT_EQ(Files::AbsolutePath(L""), L"");
    EXPECT_EQ(Files::AbsolutePath(L"/data/run_1.adc"), L"/data/run_1.adc");
    // The test makes no "runs" folder, so "runs/.." has to cancel out without it: the result is
    // the current folder plus run_1.adc.
    EXPECT_EQ(Files::AbsolutePath(L"runs/../run_1.adc"), Wide(fs::current_path() / "run_1.adc"));
}

TEST_F(FilesTest, DesktopFolderReadsUserDirsFromConfigHome) {
    fs::create_directories(root / "config");
    fs::create_directories(root / "desk");
    // The file lies only under XDG_CONFIG_HOME; nothing is written to home/.config, so a lookup
    // there would come back empty.
    Write(root / "config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + (root / "desk").string() + "\"\n");
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    EXPECT_EQ(Files::DesktopFolder(), Wide(root / "desk"));
}

TEST_F(FilesTest, AttributesTellFilesFoldersAndMissingPaths) {
    Write(root / "file.adc", "x");
    Write(root / "locked.adc", "x");
    // The write bit goes for owner, group and others alike, so the file is read-only whichever of
    // these the test's user falls under.
    fs::permissions(root / "locked.adc",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directory(root / "folder");
    // The link's target is never created.
    fs::create_symlink(root / "gone", root / "dangling");

    EXPECT_FALSE(Files::Attributes(Wide(root / "missing.adc")));
    EXPECT_FALSE(Files::Attributes(L""));

    auto file = Files::Attributes(Wide(root / "file.adc"));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->folder);
    EXPECT_FALSE(file->readOnly);

    auto locked = Files::Attributes(Wide(root / "locked.adc"));
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->readOnly);

    auto folder = Files::Attributes(Wide(root / "folder"));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->folder);

    // A link without a target still has attributes and counts as a file, unlike missing.adc, for
    // which there is no result at all.
    auto dangling = Files::Attributes(Wide(root / "dangling"));
    ASSERT_TRUE(dangling);
    EXPECT_FALSE(dangling->folder);
}

TEST_F(FilesTest, CreateFolderMakesParentsAndFailsOverAFile) {
    EXPECT_TRUE(Files::CreateFolder(Wide(root / "a/b/c")));
    EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
    // Creating a folder that is already there counts as success, so callers need not look first.
    EXPECT_TRUE(Files::CreateFolder(Wide(root / "a/b/c")));

    Write(root / "plain", "x");
    // A plain file blocks the way both as the last element and as a parent.
    EXPECT_FALSE(Files::CreateFolder(Wide(root / "plain")));
    EXPECT_FALSE(Files::CreateFolder(Wide(root / "plain/sub")));
}

TEST_F(FilesTest, RemoveFileRemovesFilesOnly) {
    Write(root / "data.adc", "x");
    fs::create_directory(root / "folder");
    EXPECT_TRUE(Files::RemoveFile(Wide(root / "data.adc")));
    EXPECT_FALSE(fs::exists(root / "data.adc"));
    EXPECT_FALSE(Files::RemoveFile(Wide(root / "data.adc")));
    // The folder is empty, so a plain remove call would delete it; RemoveFile has to tell folders
    // apart and refuse.
    EXPECT_FALSE(Files::RemoveFile(Wide(root / "folder")));
    EXPECT_TRUE(fs::is_directory(root / "folder"));
}

TEST_F(FilesTest, ReplaceFileSwapsInTheNewContents) {
    Write(root / "prefs.txt", "old");
    Write(root / "prefs.txt.new", "new");
    ASSERT_TRUE(Files::ReplaceFile(Wide(root / "prefs.txt.new"), Wide(root / "prefs.txt")));
    // The new file is moved rather than copied, so its old name is gone.
    EXPECT_FALSE(fs::exists(root / "prefs.txt.new"));
    std::ifstream in(root / "prefs.txt");
    std::string contents;
    std::getline(in, contents);
    EXPECT_EQ(contents, "new");

    // A missing source must fail without costing the existing target.
    EXPECT_FALSE(Files::ReplaceFile(Wide(root / "absent"), Wide(root / "prefs.txt")));
    EXPECT_TRUE(fs::exists(root / "prefs.txt"));
}

TEST_F(FilesTest, WidePathsReachTheSystemAsUtf8) {
    // The text covers each length of UTF-8 sequence: one byte for ASCII, two for U+00FC (C3 BC),
    // three for U+4E2D (E4 B8 AD) and four for U+1F600 (F0 9F 98 80).
    const std::wstring wide = L"/tmp/Mess\u00FCng \u00B5V \u4E2D\U0001F600.adc";
    const std::string utf8 = "/tmp/Mess\xC3\xBCng \xC2\xB5V \xE4\xB8\xAD\xF0\x9F\x98\x80.adc";
    EXPECT_EQ(Files::NativePath(wide).string(), utf8);
    EXPECT_EQ(Files::WidePath(fs::path(utf8)), wide);

    // Bytes that are not UTF-8 still give a usable name.
    EXPECT_EQ(Files::WidePath(fs::path("a\xFF"
                                       "b\xC3")),
              L"a\uFFFDb\uFFFD");
    // E0 may not be followed by 80, so no valid sequence starts here, and each of the three bytes
    // gives its own replacement character.
    EXPECT_EQ(Files::WidePath(fs::path("\xE0\x80\x80")), L"\uFFFD\uFFFD\uFFFD");

    // The file is created under its UTF-8 name and looked up by the wide one, so the conversion is
    // also tried on the real file system.
    Write(root / fs::path(utf8).filename(), "x");
    EXPECT_TRUE(Files::Attributes(Wide(root) + L"/Mess\u00FCng \u00B5V \u4E2D\U0001F600.adc"));
}

}  // namespace

}  // namespace tz4870
