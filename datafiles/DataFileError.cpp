/*
 * Words a failed file operation from its errno value; 0, meaning no reason was recorded, reads as
 * an input/output error instead of a success text.
 */
#include "datafiles/DataFileError.h"

#include <system_error>

namespace tz4870 {

DataFileError DataFileError::FromErrno(const std::string& action, const std::filesystem::path& path,
                                       int error) {
    const std::string reason = error != 0 ? std::error_code(error, std::generic_category()).message()
                                          : std::string("input/output error");
    return DataFileError("Cannot " + action + " \"" + path.string() + "\": " + reason, path);
}

}  // namespace tz4870
