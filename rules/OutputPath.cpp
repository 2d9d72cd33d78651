/*
 * Decides whether an output path may be written, testing the path itself first and then what it
 * leads to.
 */
#include "rules/OutputPath.h"

namespace tz4870 {

OutputProblem CheckOutputPath(const std::filesystem::path& output, const std::filesystem::path& input,
                              bool force) {
    std::error_code error;
    // symlink_status does not follow a link, so a dangling one counts as present and still needs
    // force.
    if (!std::filesystem::exists(std::filesystem::symlink_status(output, error))) return OutputProblem::None;
    const auto status = std::filesystem::status(output, error);
    if (std::filesystem::exists(status)) {
        // Tested before force is looked at, so force cannot override it.
        if (!input.empty() && std::filesystem::equivalent(output, input, error))
            return OutputProblem::IsInput;
        if (std::filesystem::is_directory(status)) return OutputProblem::IsFolder;
        if (!std::filesystem::is_regular_file(status)) return OutputProblem::NotRegular;
    }
    return force ? OutputProblem::None : OutputProblem::Exists;
}

}  // namespace tz4870
