#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace tz4870 {

// A fresh folder per test, removed afterwards, with helpers to read and
// write whole files byte for byte.
class TempFolder {
  public:
    TempFolder() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps apart two builds' runs of the same test.
        std::string name = std::string("tz4870-") + std::to_string(::getpid()) + "-" +
                           info->test_suite_name() + "-" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path, ignored);
    }

    std::filesystem::path operator/(const std::string& name) const { return path / name; }

    static std::string Read(const std::filesystem::path& file) {
        // A file that cannot be opened reads as empty text.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Write(const std::filesystem::path& file, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before Write returns.
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // A full device to write to: a private node of the kernel's where one
    // can be made (as root), so that no test ever writes to the shared
    // one's path, else /dev/full itself when it is one; none otherwise.
    std::optional<std::filesystem::path> FullDevice() const {
        const auto node = path / "full";
        if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) return node;
        if (std::filesystem::is_character_file("/dev/full")) return std::filesystem::path("/dev/full");
        return std::nullopt;
    }

    std::filesystem::path path;
};

}  // namespace tz4870
