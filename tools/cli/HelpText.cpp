/*
 * Lays out --help text in two columns by breaking it at spaces and padding or wrapping to a fixed
 * help column.
 */
#include "tools/cli/HelpText.h"

#include <sstream>

namespace tz4870 {

namespace {

constexpr std::size_t kWidth = 78;
constexpr std::size_t kHelpColumn = 21;

}  // namespace

// Runs of white space, line breaks included, shrink to one space. A word longer than the width is
// not split but overflows its line.
std::string Wrapped(const std::string& text, std::size_t width, std::size_t indent) {
    std::istringstream words(text);
    std::string word;
    std::string wrapped;
    std::size_t column = 0;
    while (words >> word) {
        if (column > 0 && column + 1 + word.size() > width) {
            wrapped += '\n' + std::string(indent, ' ');
            column = indent;
        } else if (column > 0) {
            wrapped += ' ';
            ++column;
        }
        wrapped += word;
        column += word.size();
    }
    return wrapped;
}

std::string OptionHelp(const std::string& option, const std::string& help) {
    std::string line = "  " + option;
    // At least one space must follow the option: 20 characters still fit, 21 push the help to the
    // next line. "  --period MS" is 13 long and gets 8 spaces.
    if (line.size() + 1 > kHelpColumn) {
        line += '\n' + std::string(kHelpColumn, ' ');
    } else {
        line += std::string(kHelpColumn - line.size(), ' ');
    }
    // The first line already stands at the help's column.
    const std::string body = Wrapped(std::string(kHelpColumn, 'x') + ' ' + help, kWidth, kHelpColumn);
    // Drops the 21 filler characters and the space after them, which only made Wrapped count the
    // first line's columns.
    return line + body.substr(kHelpColumn + 1) + '\n';
}

}  // namespace tz4870
