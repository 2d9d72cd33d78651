#pragma once

#include <filesystem>

#include "rules/FailureKind.h"

namespace tz4870 {

// What an output path may be. Every output is written whole: a temporary file
// beside it, renamed over it. So it may not be the input (nor a link to it),
// nor a folder, a pipe or a device, which a rename could not replace and
// whose open could block for ever; an existing file (or a link, even a
// dangling one) is replaced only when the user says so.
enum class OutputProblem { None, IsInput, IsFolder, NotRegular, Exists };

// `input` may be empty: nothing is read.
OutputProblem CheckOutputPath(const std::filesystem::path& output, const std::filesystem::path& input,
                              bool force);

// The input is a mistake on the line; the rest are about the file.
inline FailureKind KindOf(OutputProblem problem) {
    return problem == OutputProblem::IsInput ? FailureKind::Usage : FailureKind::File;
}

}  // namespace tz4870
