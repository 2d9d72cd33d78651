#pragma once

#include <filesystem>
#include <functional>

namespace tz4870 {

// The next free numbered name for a path, so that repeated saves and logs
// propose name_1, name_2, name_3 and so on without overwriting.
//
// The name (the last component, without its extension) is split after its
// last non-digit into a prefix and a start number (0 when it ends in a
// non-digit). Candidates prefix + number + extension are tried from the start
// number up to 9999; the first at which nothing exists is returned (leading
// zeros dropped), or the one for 9999 when all exist. A name of fewer than
// two characters, one of digits only, or a number above 9999 comes back
// unchanged.
//
// '/' separates folders; the extension starts at the last dot of the last
// component, unless that dot is its first character (".profile" has none).
// `exists` answers whether anything (file, folder, link) is at a candidate;
// by default the file system is asked, and a candidate that cannot be
// examined counts as free. No file is created.
using PathExists = std::function<bool(const std::filesystem::path&)>;

std::filesystem::path NextFreeName(const std::filesystem::path& path, const PathExists& exists = {});

}  // namespace tz4870
