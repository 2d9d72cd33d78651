#pragma once

#include <string>

namespace tz4870 {

// `text` broken into lines of at most `width` columns at spaces, each line
// after the first indented by `indent` spaces.
std::string Wrapped(const std::string& text, std::size_t width, std::size_t indent);

// One option of a --help text: "  --period MS      the measured ...", the
// help wrapped under itself at 78 columns; a long option gets a line of
// its own.
std::string OptionHelp(const std::string& option, const std::string& help);

}  // namespace tz4870
