#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>

namespace tz4870 {

// A preferences file open for reading. The leading byte-order mark decides
// between UTF-16LE and UTF-8; a file without one is UTF-16LE. Lines come out
// in pieces of at most 255 UTF-16 units, each ending with a single line feed
// when the line ended there (CR LF and LF both end a line).
class PrefsInput {
  public:
    static constexpr std::size_t kMaxLineUnits = 255;

    // A null stream gives a file that is not open.
    explicit PrefsInput(std::unique_ptr<std::istream> bytes);

    bool IsOpen() const { return bytes_ != nullptr; }
    void Close() { bytes_.reset(); }

    // False once the file has ended (or is closed) and nothing was read.
    bool ReadLine(std::wstring& line);

  private:
    std::optional<char16_t> NextRawUnit();
    std::optional<char16_t> NextUnit();
    std::optional<char16_t> DecodeUtf16();
    std::optional<std::uint32_t> DecodeUtf8();

    std::unique_ptr<std::istream> bytes_;
    bool utf8_ = false;
    // A UTF-8 code point beyond the first plane gives two units, and a CR is
    // only known to be a lone one after looking at the unit behind it.
    std::u16string pending_;
};

}  // namespace tz4870
