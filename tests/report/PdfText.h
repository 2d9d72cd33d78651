#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace tz4870 {

// Running programs and reading PDF pages back with poppler's tools.

struct ProcessRun {
    int status = -1;
    std::string output;  // stdout and stderr together
};

inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline ProcessRun RunShell(const std::string& command) {
    ProcessRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (const std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The page's texts in drawing order, each line with its surrounding blanks
// removed (text extraction does not keep leading blanks).
inline std::vector<std::string> PdfLines(const std::filesystem::path& pdf) {
    const ProcessRun run = RunShell("pdftotext -raw " + Quote(pdf.string()) + " -");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> lines;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find_first_not_of(" \f");
        const auto last = line.find_last_not_of(" \r");
        if (first != std::string::npos) lines.push_back(line.substr(first, last - first + 1));
    }
    return lines;
}

// A field of pdfinfo, such as "Page size" or "Title".
inline std::string PdfInfo(const std::filesystem::path& pdf, const std::string& field) {
    const ProcessRun run = RunShell("pdfinfo " + Quote(pdf.string()));
    EXPECT_EQ(run.status, 0) << run.output;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field + ":", 0) != 0) continue;
        const auto first = line.find_first_not_of(' ', field.size() + 1);
        return first == std::string::npos ? std::string() : line.substr(first);
    }
    return {};
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

}  // namespace tz4870
